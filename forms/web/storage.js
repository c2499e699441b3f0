// SPDX-License-Identifier: MIT
// The program's files kept in the browser's storage (forms/web/filestream.cpp). The program
// works on them in the page's memory (Emscripten's file system), as on a disk; what a desktop
// puts on the disk itself (a flush, a new name, a removal) goes into one IndexedDB store of
// whole files by path, each change one transaction, so a page closed or killed at any moment
// leaves each file as it was before the change or after it. Every entry carries a stamp of the
// write that made it: a file another page of the program changed since this one last saw it is
// read anew before it is used. Exclusive opens take a lock of the browser's (Web Locks), which
// every page of the program sees. An entry no page of the program would write (its bytes of
// another kind, or none) is read as what it holds, and the next change replaces it.
var storage = (function () {
  let database = null;
  const seen = new Map(); // path -> the stamp of the entry this page last read or wrote
  const page = Math.random().toString(36).slice(2); // this page's part of its stamps
  let writes = 0;
  const locks = [null]; // by number: the path whose lock it is

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  async function store() {
    if (!database) {
      const open = indexedDB.open("perekaten", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("files");
      database = await request(open);
    }
    return database;
  }

  // Runs work on the store in one transaction: whether it is complete, on the disk.
  async function change(work) {
    try {
      const db = await store();
      const transaction = db.transaction("files", "readwrite", {durability: "strict"});
      const done = new Promise((resolve, reject) => {
        transaction.oncomplete = resolve;
        transaction.onerror = transaction.onabort = () => reject(transaction.error);
      });
      const result = await work(transaction.objectStore("files"));
      transaction.commit();
      await done;
      return result !== false;
    } catch (error) {
      return false;
    }
  }

  // Read in a transaction of its own, committed at once: a page that then waits without
  // giving the browser back its turn (a copy of a test program reading its input) holds no
  // transaction that would keep another page's changes waiting.
  async function read(what) {
    const db = await store();
    const transaction = db.transaction("files");
    const result = what(transaction.objectStore("files"));
    transaction.commit();
    return await request(result);
  }

  // The entry's stamp, as this page tells one from another: none but a string of a page's.
  function stampOf(stored) {
    return stored !== null && typeof stored === "object" && typeof stored.stamp === "string" ? stored.stamp : null;
  }

  // The bytes an entry holds, of whatever kind the storage gives back (a typed array, an
  // ArrayBuffer, a Blob, a plain array of byte values); null when it holds none: no bytes, a
  // Blob that cannot be read, anything else. A string is text, not bytes: none too.
  async function bytesOf(stored) {
    const bytes = stored !== null && typeof stored === "object" ? stored.bytes : undefined;
    if (bytes instanceof Uint8Array)
      return bytes;
    if (ArrayBuffer.isView(bytes))
      return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes instanceof ArrayBuffer)
      return new Uint8Array(bytes);
    if (bytes instanceof Blob)
      return bytes.arrayBuffer().then(buffer => new Uint8Array(buffer), () => null);
    // Every index there (a huge length with few values is none), each a byte.
    if (Array.isArray(bytes) && Object.keys(bytes).length === bytes.length
        && bytes.every(b => Number.isInteger(b) && b >= 0 && b < 256))
      return Uint8Array.from(bytes);
    return null;
  }

  function exists(path) {
    return !!FS.analyzePath(path).exists;
  }

  // The page's copy of the file as the storage has it, if another page changed or removed it
  // since this one last saw it; an entry that holds no bytes is no file. It throws when the
  // storage cannot be read.
  async function refresh(path) {
    const stored = await read(s => s.get(path));
    if (stored === undefined) {
      if (seen.has(path) && exists(path))
        FS.unlink(path);
      seen.delete(path);
      return true;
    }
    const stamp = stampOf(stored);
    if (seen.has(path) && seen.get(path) === stamp)
      return true;
    const bytes = await bytesOf(stored);
    if (bytes) {
      FS.mkdirTree(PATH.dirname(path));
      FS.writeFile(path, bytes);
    } else if (exists(path)) {
      FS.unlink(path);
    }
    seen.set(path, stamp);
    return true;
  }

  // The file as the page has it now, stored under its path; false when it is not there.
  async function persist(path) {
    if (!exists(path))
      return true; // removed: nothing of it is to be kept
    const stored = {bytes: FS.readFile(path), stamp: page + ":" + ++writes};
    if (!await change(s => { s.put(stored, path); }))
      return false;
    seen.set(path, stored.stamp);
    return true;
  }

  // The file now at newPath, stored there and no longer at oldPath; "taken" when another
  // page stored a file at newPath meanwhile.
  async function rename(oldPath, newPath) {
    const stored = {bytes: FS.readFile(newPath), stamp: page + ":" + ++writes};
    let taken = false;
    const done = await change(async s => {
      const there = await request(s.get(newPath));
      if (there !== undefined && (!seen.has(newPath) || stampOf(there) !== seen.get(newPath))) {
        taken = true;
        return false;
      }
      s.put(stored, newPath);
      s.delete(oldPath);
    });
    if (taken)
      return "taken";
    if (!done)
      return "failed";
    seen.delete(oldPath);
    seen.set(newPath, stored.stamp);
    return "done";
  }

  async function remove(path) {
    if (!await change(s => { s.delete(path); }))
      return false;
    seen.delete(path);
    return true;
  }

  // Locks by path. The browser gives a lock back only after the page has run on, so one this
  // page gave up is kept until then, and an open of its own may take it again meanwhile.
  const held = new Map(); // path -> {release, taken, giveBack}

  // The lock's number, or 0 when another open holds it.
  async function lock(path) {
    let entry = held.get(path);
    if (entry && entry.taken)
      return 0;
    if (!entry) {
      const release = await take(path);
      if (!release)
        return 0;
      entry = {release, taken: false, giveBack: null};
      held.set(path, entry);
    }
    clearTimeout(entry.giveBack);
    entry.taken = true;
    locks.push(path);
    return locks.length - 1;
  }

  // The browser's lock, or null when another page or open holds it.
  function take(path) {
    if (!navigator.locks) // a page not served securely: nothing to share with
      return Promise.resolve(() => {});
    return new Promise(granted => {
      navigator.locks.request("file:" + path, {ifAvailable: true}, lock => {
        if (!lock) {
          granted(null);
          return null;
        }
        return new Promise(release => granted(release));
      }).catch(() => granted(null));
    });
  }

  function unlock(id) {
    const entry = held.get(locks[id]), path = locks[id];
    locks[id] = null;
    if (!entry)
      return;
    entry.taken = false;
    entry.giveBack = setTimeout(() => {
      held.delete(path);
      entry.release();
    });
  }

  // The names of the files stored in a folder.
  async function names(folder) {
    try {
      const prefix = folder.endsWith("/") ? folder : folder + "/";
      const keys = await read(s => s.getAllKeys(IDBKeyRange.bound(prefix, prefix + "\uffff")));
      return keys.map(key => key.slice(prefix.length)).filter(name => !name.includes("/"));
    } catch (error) {
      return [];
    }
  }

  // The stored file's bytes, for the page's own use (a download); undefined when there are
  // none, or the storage cannot be read.
  async function load(path) {
    try {
      return await bytesOf(await read(s => s.get(path))) || undefined;
    } catch (error) {
      return undefined;
    }
  }

  // The bytes stored as the file, and the other files removed, in one transaction: a change
  // another page of the program reads anew.
  function save(path, bytes, removed) {
    return change(s => {
      s.put({bytes, stamp: "loaded:" + page + ":" + ++writes}, path);
      for (const other of removed)
        s.delete(other);
    });
  }

  return {refresh, persist, rename, remove, lock, unlock, names, load, save};
})();
