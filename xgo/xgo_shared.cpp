// libxgo.so is made of the static engine libraries (xgo/CMakeLists.txt); this
// file only gives the shared library a source of its own.
