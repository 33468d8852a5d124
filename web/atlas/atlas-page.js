// The atlas page script.
