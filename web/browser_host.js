// The JavaScript half of the browser host (browser_host.cpp): each call goes to
// the page's session object, Module.satkitHost (site/app.js).
mergeInto(LibraryManager.library, {
  satkit_write_screen: function (bytes, length) {
    Module.satkitHost.writeScreen(HEAPU8.slice(bytes, bytes + length));
  },

  satkit_take_keys: function (buffer, capacity) {
    const keys = Module.satkitHost.takeKeys(capacity);
    HEAPU8.set(keys, buffer);
    return keys.length;
  },

  // The one suspending import: the program sleeps until the page wakes it.
  satkit_wait_for_input: function (timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.satkitHost.waitForInput(timeoutMs, wakeUp);
    });
  },

  satkit_take_break: function () {
    return Module.satkitHost.takeBreak() ? 1 : 0;
  },

  satkit_file_committed: function (name) {
    Module.satkitHost.fileCommitted(UTF8ToString(name));
  },

  satkit_program_ended: function (status) {
    Module.satkitHost.programEnded(status);
  },
});

// Data files and the printer file are persisted when the console reports them
// complete (file_committed), so fsync has nothing to do in the page and need not
// suspend the program.
mergeInto(LibraryManager.library, {
  fd_sync: function (fd) {
    return 0;
  },
});
