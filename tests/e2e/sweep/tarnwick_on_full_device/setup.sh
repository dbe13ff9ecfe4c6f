# The image is a device that rejects writes.
ln -s /dev/full image.z64
