; A program of labels only: the image is header and fill.
start:
end:
