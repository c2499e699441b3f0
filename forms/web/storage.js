// SPDX-License-Identifier: MIT
// The program's files in the browser's storage (forms/web/filestream.cpp): one IndexedDB store
// of whole files by name, each change one transaction, so a page closed or killed at any moment
// leaves each file as it was before the change or after it. An open file's bytes are read into
// memory when it is opened; what is written goes there, and into storage when it is flushed.
// Exclusive opens take a lock of the browser's (Web Locks), which the other pages of the
// program see too.
var storage = (function () {
  let database = null;
  const files = [null]; // open files by number: {node, name, position, release}
  const nodes = new Map(); // the open files' contents by name: {bytes, size, opens}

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

  // Runs work on the store in one transaction; true once it is on the disk.
  async function change(work) {
    try {
      const db = await store();
      const transaction = db.transaction("files", "readwrite", {durability: "strict"});
      const done = new Promise((resolve, reject) => {
        transaction.oncomplete = resolve;
        transaction.onerror = transaction.onabort = () => reject(transaction.error);
      });
      const result = await work(transaction.objectStore("files"));
      await done;
      return result === undefined ? true : result;
    } catch (error) {
      return false;
    }
  }

  async function read(name) {
    try {
      const db = await store();
      return await request(db.transaction("files").objectStore("files").get(name));
    } catch (error) {
      return undefined;
    }
  }

  // The lock of the name, or null when another open holds it.
  function lock(name) {
    if (!navigator.locks)
      return Promise.resolve(() => {});
    return new Promise(granted => {
      navigator.locks.request("file:" + name, {ifAvailable: true}, held => {
        if (!held) {
          granted(null);
          return null;
        }
        return new Promise(release => granted(release));
      }).catch(() => granted(null));
    });
  }

  // A number for the file, or -1: it is missing (made with create, unless exclusive asks for
  // a new name and there is one), or its lock is held.
  async function open(name, create, exclusive, shareExclusive) {
    const release = shareExclusive ? await lock(name) : () => {};
    if (!release)
      return -1;
    let node = nodes.get(name);
    if (!node) {
      const bytes = await read(name);
      if (bytes !== undefined) {
        node = {bytes: new Uint8Array(bytes), size: bytes.byteLength, opens: 0};
      } else if (create) {
        node = {bytes: new Uint8Array(0), size: 0, opens: 0};
        if (!await change(s => { s.add(node.bytes, name); })) {
          release();
          return -1;
        }
        exclusive = false; // it is new
      }
    }
    if (!node || (create && exclusive)) {
      release();
      return -1;
    }
    nodes.set(name, node);
    node.opens++;
    files.push({node, name, position: 0, release});
    return files.length - 1;
  }

  function close(id) {
    const file = files[id];
    files[id] = null;
    if (--file.node.opens === 0 && nodes.get(file.name) === file.node)
      nodes.delete(file.name);
    file.release();
  }

  function size(id) {
    return files[id].node.size;
  }

  function setSize(id, length) {
    const node = files[id].node;
    if (length > node.bytes.length) {
      const grown = new Uint8Array(Math.max(length, node.bytes.length * 2));
      grown.set(node.bytes.subarray(0, node.size));
      node.bytes = grown;
    } else if (length > node.size) {
      node.bytes.fill(0, node.size, length);
    }
    node.size = length;
    return true;
  }

  function seek(id, position) {
    files[id].position = position;
  }

  function position(id) {
    return files[id].position;
  }

  function readInto(id, target) {
    const file = files[id], node = file.node;
    const count = Math.max(0, Math.min(target.length, node.size - file.position));
    target.set(node.bytes.subarray(file.position, file.position + count));
    file.position += count;
    return count;
  }

  function write(id, source) {
    const file = files[id], node = file.node;
    const end = file.position + source.length;
    if (end > node.size)
      setSize(id, end);
    node.bytes.set(source, file.position);
    file.position = end;
    return source.length;
  }

  // What was written, on the disk under the file's name (none once it was removed).
  function flush(id) {
    const file = files[id];
    if (nodes.get(file.name) !== file.node)
      return Promise.resolve(true);
    const bytes = file.node.bytes.slice(0, file.node.size);
    return change(s => { s.put(bytes, file.name); });
  }

  // 0 done, 1 a file has the new name, 2 failed.
  async function rename(id, newName) {
    const file = files[id];
    if (nodes.has(newName))
      return 1;
    const bytes = file.node.bytes.slice(0, file.node.size);
    let taken = false;
    const done = await change(async s => {
      if (await request(s.count(newName))) {
        taken = true;
        return;
      }
      s.put(bytes, newName);
      s.delete(file.name);
    });
    if (taken)
      return 1;
    if (!done)
      return 2;
    nodes.delete(file.name);
    nodes.set(newName, file.node);
    for (const other of files)
      if (other && other.node === file.node)
        other.name = newName;
    return 0;
  }

  async function remove(name) {
    if (!nodes.has(name) && await read(name) === undefined)
      return false;
    if (!await change(s => { s.delete(name); }))
      return false;
    nodes.delete(name);
    return true;
  }

  async function exists(name) {
    return nodes.has(name) || await read(name) !== undefined;
  }

  // The whole file as stored, for the page's own use (a download); undefined when missing.
  async function load(name) {
    const bytes = await read(name);
    return bytes === undefined ? undefined : new Uint8Array(bytes);
  }

  return {open, close, size, setSize, seek, position, readInto, write, flush, rename, remove, exists, load, change};
})();
