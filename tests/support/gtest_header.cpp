// The translation unit that the precompiled GoogleTest header is made
// with; every test program uses it.
