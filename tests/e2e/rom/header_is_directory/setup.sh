#!/bin/bash
# A directory named like the boot header does not count as one.
mkdir header
