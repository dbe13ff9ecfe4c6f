#!/bin/bash
# An image name that names a directory.
mkdir folder
