// SPDX-License-Identifier: MIT
// The records file in the browser's storage, as no page of the program leaves it: an entry
// damaged, the storage failing, a script of the page throwing. Every call the program waits for
// comes back; the game still ends, asks for the name and stores it.

#include "disk.h"
#include "game.h"

#include <doctest.h>
#include <emscripten.h>

#include <filesystem>

namespace {

// The value the expression makes of the bytes, put in the storage as the file at the path.
EM_ASYNC_JS(bool, PutEntry, (const char* path, const char* value, const char* data, int size), {
    try {
        const entry = new Function("bytes", "return " + UTF8ToString(value))(HEAPU8.slice(data, data + size));
        const db = await new Promise((resolve, reject) => {
            const open = indexedDB.open("perekaten", 1);
            open.onupgradeneeded = () => open.result.createObjectStore("files");
            open.onsuccess = () => resolve(open.result);
            open.onerror = () => reject(open.error);
        });
        const transaction = db.transaction("files", "readwrite");
        transaction.objectStore("files").put(entry, UTF8ToString(path));
        await new Promise((resolve, reject) => { transaction.oncomplete = resolve; transaction.onerror = reject; });
        db.close();
        return true;
    } catch (error) {
        console.error(error);
        return false;
    }
});

// The bytes stored as the file at the path, when the entry is one a page of the program makes
// (its bytes a Uint8Array, its stamp a string); "?" otherwise.
EM_ASYNC_JS(char*, StoredEntry, (const char* path, int* size), {
    let bytes = new TextEncoder().encode("?");
    try {
        const db = await new Promise((resolve, reject) => {
            const open = indexedDB.open("perekaten", 1);
            open.onsuccess = () => resolve(open.result);
            open.onerror = () => reject(open.error);
        });
        const request = db.transaction("files").objectStore("files").get(UTF8ToString(path));
        const stored = await new Promise((resolve, reject) => { request.onsuccess = () => resolve(request.result);
                                                                request.onerror = reject; });
        db.close();
        if (stored && stored.bytes instanceof Uint8Array && typeof stored.stamp === "string")
            bytes = stored.bytes;
    } catch (error) {
        console.error(error);
    }
    const copy = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, copy);
    HEAP32[size >> 2] = bytes.length;
    return copy;
});

// A property of the page's scripts replaced, until put back.
EM_JS(void, Replace, (const char* object, const char* name, const char* replacement), {
    const o = new Function("return " + UTF8ToString(object))(), key = UTF8ToString(name);
    globalThis.replaced = {o, key, value: o[key]};
    o[key] = new Function("return " + UTF8ToString(replacement))();
});
EM_JS(void, PutBack, (), { replaced.o[replaced.key] = replaced.value; });

String RecordsPath() { return (std::filesystem::current_path() / RecordsFileName).string(); }

std::string Stored()
{
    int size = 0;
    char* bytes = StoredEntry(RecordsPath().c_str(), &size);
    const std::string stored(bytes, size_t(size));
    std::free(bytes);
    return stored;
}

std::vector<String> Names()
{
    std::vector<String> names;
    for (int row = 1; row <= 10 && !RecordGrid->Cells(0, row).empty(); ++row)
        names.push_back(RecordGrid->Cells(1, row));
    return names;
}

bool PromptOpen() { return Form2->Visible() && NameEdit->Visible() && Form2->Caption() == "Браво!"; }

void Win()
{
    OneMoveFromSolved(5);
    driver::Click(Form1->BitBtn3);
}

// A fresh folder and the windows, with a tick count that moves on 10 ms at each look.
struct Storage {
    Storage()
    {
        seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
    }
    ScratchDirectory dir;
    GameWindows game;
};

const std::string Held = Times({10, 20});

} // namespace

TEST_CASE_FIXTURE(Storage, "a damaged entry is read as the bytes it holds, or as no file, and the next save replaces it")
{
    struct Case {
        const char* name;
        const char* entry; // made of the table's bytes
        bool holds;        // the table; otherwise no file
    };
    const Case cases[] = {
        {"as a page stores it", "({bytes, stamp: 'another page:1'})", true},
        {"an ArrayBuffer", "({bytes: bytes.buffer, stamp: 'another page:1'})", true},
        {"another typed array", "({bytes: new Float64Array(bytes.buffer), stamp: 'another page:1'})", true},
        {"a plain array", "({bytes: Array.from(bytes), stamp: 'another page:1'})", true},
        {"a Blob", "({bytes: new Blob([bytes]), stamp: 'another page:1'})", true},
        {"no stamp", "({bytes})", true},
        {"a stamp of another kind", "({bytes, stamp: {page: 1}})", true},
        {"no bytes", "({stamp: 'another page:1'})", false},
        {"null", "({bytes: null, stamp: 'another page:1'})", false},
        {"a number", "({bytes: 56, stamp: 'another page:1'})", false},
        {"a string", "({bytes: String.fromCharCode(...bytes), stamp: 'another page:1'})", false},
        {"a huge length", "({bytes: Object.assign(Array.from(bytes), {length: 2 ** 32 - 1}), stamp: 'another page:1'})", false},
        {"an array of other values", "({bytes: [1, 256, -1, 'a'], stamp: 'another page:1'})", false},
        {"no entry of files", "'not a file'", false},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            REQUIRE(PutEntry(RecordsPath().c_str(), c.entry, Held.data(), int(Held.size())));
            driver::Choose(Form1->N4);
            if (c.holds) {
                CHECK(game.boxes.empty());
                CHECK(Names() == std::vector<String>{"Игрок 10", "Игрок 20"});
            } else {
                REQUIRE(game.boxes.size() == 1);
                CHECK(game.boxes[0].text == "Пока рекордов нет");
                game.boxes.clear();
            }
            Win();
            REQUIRE(PromptOpen());
            TypeName("Новый");
            driver::Click(PanelButton);
            CHECK(game.boxes.empty());
            CHECK(Hex(Stored()) == Hex(Table({{"Новый", 5}}) + (c.holds ? Held : "")));
        }
}

// The storage failing, or a script: the error box for the open or the creation, and once
// mended the same page stores the name.
TEST_CASE_FIXTURE(Storage, "every call to the storage comes back, with an error where it failed")
{
    struct Case {
        const char* name;
        const char *object, *property, *replacement;
        const char* error;
        bool prompted; // the end of the game asked for the name, and the error came with the save
    };
    const Case cases[] = {
        {"the storage unavailable", "IDBDatabase.prototype", "transaction",
         "() => { throw new DOMException('closed', 'InvalidStateError'); }", "Cannot open file vurma.rek", false},
        {"a quota refusal", "IDBObjectStore.prototype", "put",
         "() => { throw new DOMException('full', 'QuotaExceededError'); }", "Cannot create file vurma.rek", true},
        {"an exception in a script", "storage", "refresh", "() => { throw new Error('broken'); }",
         "Cannot open file vurma.rek", false},
        {"a script's promise rejected", "storage", "persist", "async () => { throw new Error('broken'); }",
         "Cannot create file vurma.rek", true},
    };
    for (const Case& c : cases)
        SUBCASE(c.name)
        {
            Replace(c.object, c.property, c.replacement);
            Win();
            CHECK(PromptOpen() == c.prompted);
            if (c.prompted) {
                TypeName("Новый");
                driver::Click(PanelButton);
                CHECK(PromptOpen());
            }
            PutBack();
            REQUIRE(game.boxes.size() == 1);
            CHECK(game.boxes[0].text == c.error);
            CHECK(Stored() == "?");
            if (!c.prompted) {
                Win();
                TypeName("Новый");
            }
            driver::Click(PanelButton);
            CHECK(game.boxes.size() == 1);
            CHECK(Hex(Stored()) == Hex(Table({{"Новый", 5}})));
        }
}
