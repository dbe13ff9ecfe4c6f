# The label header file cannot be created.
mkdir out
