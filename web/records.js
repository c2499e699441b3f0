// SPDX-License-Identifier: MIT
// The records table between the browser and a file, outside the game's windows: saved as
// vurma.rek, or loaded from one, byte for byte as the desktop programs keep it. Loading takes
// the table's lock first, as the game does, so it never lands in the middle of a save; a
// journal a save left beside the old table goes with it.
(function () {
  const table = "/vurma.rek", journal = "/vurma.rek.journal";

  function say(text) {
    document.getElementById("records-status").textContent = text;
  }

  async function save() {
    const bytes = await storage.load(table);
    if (!bytes) {
      say("Рекордов пока нет.");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    link.download = "vurma.rek";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    say("");
  }

  async function load(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const locked = await new Promise(done => {
      navigator.locks.request("file:" + table, {ifAvailable: true}, async lock => {
        if (lock)
          done(await storage.save(table, bytes, [journal]));
        else
          done(null);
      });
    });
    say(locked === null ? "Игра сейчас записывает рекорды: попробуйте ещё раз." : locked ? "Рекорды загружены." : "Не удалось загрузить рекорды.");
  }

  document.getElementById("save-records").addEventListener("click", save);
  document.getElementById("load-records").addEventListener("change", event => {
    if (event.target.files.length)
      load(event.target.files[0]);
    event.target.value = "";
  });
})();
