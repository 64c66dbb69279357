/* A tiny shared library the library-search tests copy around under GL names. */
int vtx_fake_library_marker(void) {
    return 42;
}
