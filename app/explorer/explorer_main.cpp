// The WebAssembly module of the explorer page is the interface of
// explorer.h alone (linked with --no-entry): nothing runs at load.
