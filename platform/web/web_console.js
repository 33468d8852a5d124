// The console's keyboard in the page. Before the graphics screen opens the
// program reads its keys from standard input ("hit a key to begin..."); in
// the page that read waits, without blocking the browser, until the page
// hands over a key or a click (Module.zelcaHost.consoleKey()).
mergeInto(LibraryManager.library, {
  fd_read__sig: 'iiiii',
  fd_read: function(fd, iov, iovcnt, pnum) {
    if (fd !== 0) return 8;  // EBADF: the page opens no files
    return Asyncify.handleSleep(function(wakeUp) {
      var host = Module.zelcaHost;
      var key = host ? host.consoleKey() : Promise.resolve(13);
      key.then(function(code) {
        var n = 0;
        if (iovcnt > 0 && HEAP32[(iov + 4) >> 2] > 0) {
          HEAPU8[HEAP32[iov >> 2]] = code & 255;
          n = 1;
        }
        HEAP32[pnum >> 2] = n;
        wakeUp(0);
      });
    });
  },
});
