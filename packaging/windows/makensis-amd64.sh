#!/bin/sh
# makensis, making a 64-bit installer. CPack splits the arguments it is given to pass at every
# space, so this one, which holds a space, is added here.
exec makensis "-XTarget amd64-unicode" "$@"
