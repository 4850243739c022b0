// The stored settings' two places in the browser, for the game's store
// (src/platform/backend/web/web_settings_store.cpp), which reaches them through
// Module.shSettings. Linked in ahead of the game's own code (--pre-js).
//
//   area 0  localStorage: synchronous, written in every commit and at once when the page is
//           hidden or closed, when an IndexedDB transaction might never finish; but the browser
//           puts it on disk only seconds later, so a crash of the browser can lose it.
//   area 1  IndexedDB, the record: database "stackhouse", object store "settings", one text
//           document a key, every write a transaction with strict durability (complete only
//           once it is on disk).
//
// The game's store is synchronous and IndexedDB is not: the record is read here before the
// game's main() runs. Reading starts as this script loads, beside the download of the game's
// data; a run dependency added in preRun holds the start until it is done, or for 5 s at most,
// after which the game goes on with localStorage alone (and leaves the database untouched).
//
// Writes to a key whose old document is being kept aside wait until that copy is stored; if
// it cannot be, the key is never written by this page, so an unreadable record is never lost.
Module.shSettings = (function () {
    const DB = "stackhouse", STORE = "settings", WAIT_MS = 5000, LOCAL = 0;
    const ABSENT = 0, TEXT = 1, NOT_TEXT = 2, NOT_JSON = 3, REFUSED = 4;  // read states, as the store's
    const WRITTEN = 0, KEPT_ASIDE = 1;  // what an IndexedDB outcome is about
    const idb = { db: null, failure: "it is still opening", records: new Map(), asides: new Map(), locked: new Set() };
    let reading = true, whenRead = null, listener = null;

    function describe(error) {
        return error ? (error.name ? error.name + ": " : "") + error.message : "no reason given";
    }

    function finishReading(failure) {
        if (!reading) return;
        reading = false;
        idb.failure = failure;
        if (failure && idb.db) idb.db.close();
        if (failure) idb.db = null;
        if (whenRead) whenRead();
    }

    // Opens the database and reads every record into idb.records.
    function readRecords() {
        let open;
        try {
            if (typeof indexedDB === "undefined" || !indexedDB) return finishReading("the browser has none");
            open = indexedDB.open(DB, 1);
        } catch (e) {
            return finishReading(describe(e));
        }
        open.onupgradeneeded = () => open.result.createObjectStore(STORE);
        open.onerror = () => finishReading(describe(open.error));
        open.onsuccess = () => {
            const db = open.result;
            if (!reading) return db.close();  // given up on already
            // A newer page of the game that needs another layout asks this one to let go.
            db.onversionchange = () => {
                db.close();
                idb.db = null;
                idb.failure = "a newer page of the game took the database over";
            };
            idb.db = db;
            if (!db.objectStoreNames.contains(STORE)) return finishReading("its database has no \"" + STORE + "\" store");
            try {
                const tx = db.transaction(STORE, "readonly"), cursor = tx.objectStore(STORE).openCursor();
                cursor.onsuccess = () => {
                    const c = cursor.result;
                    if (!c) return;
                    idb.records.set(String(c.key), c.value);
                    c.continue();
                };
                tx.oncomplete = () => finishReading("");
                tx.onabort = () => finishReading(describe(tx.error));
            } catch (e) {
                finishReading(describe(e));
            }
        };
    }

    readRecords();
    Module.preRun = [].concat(Module.preRun || [], function () {
        if (!reading) return;
        addRunDependency("stackhouse-settings");
        const timer = setTimeout(() => finishReading("it did not open within " + WAIT_MS / 1000 + " s"), WAIT_MS);
        whenRead = () => {
            clearTimeout(timer);
            removeRunDependency("stackhouse-settings");
        };
    });

    // Text that holds a surrogate (raw, or as a \u escape): only such text can hold a lone one.
    const surrogate = /[\uD800-\uDFFF]|\\u[dD][89a-fA-F]/;
    // (No lookbehind: a browser without it would refuse the whole script.)
    const lone = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/;
    const holdsLone = v => typeof v === "string" ? lone.test(v)
        : v !== null && typeof v === "object" ? Object.entries(v).some(([k, x]) => lone.test(k) || holdsLone(x)) : false;

    // A document as UTF-8 can carry it. Half of a surrogate pair has no UTF-8 form: an entry of
    // "values" whose key or value holds one is taken out and listed ("key K" / "value K", K
    // written as JSON writes it, one a line), and the others are kept.
    function readable(text) {
        if (!surrogate.test(text)) return { state: TEXT, text, skipped: "" };
        let doc;
        try {
            doc = JSON.parse(text);
        } catch (e) {
            return { state: NOT_JSON };
        }
        const values = doc !== null && typeof doc === "object" ? doc.values : null;
        const skipped = [];
        if (values !== null && typeof values === "object" && !Array.isArray(values)) {
            for (const key of Object.keys(values)) {
                const what = lone.test(key) ? "key" : holdsLone(values[key]) ? "value" : "";
                if (!what) continue;
                skipped.push(what + " " + JSON.stringify(key).slice(1, -1));
                delete values[key];
            }
        }
        // A lone surrogate left elsewhere comes back as a \u escape, which the store refuses.
        const clean = skipped.length === 0 && !lone.test(text);
        return { state: TEXT, text: clean ? text : JSON.stringify(doc), skipped: skipped.join("\n") };
    }

    function get(area, key) {
        return area === LOCAL ? window.localStorage.getItem(key) : idb.records.has(key) ? idb.records.get(key) : null;
    }

    function report(kind, ok, why) {
        if (listener) listener(kind, ok, why);
    }

    // Puts value under key in one strict transaction, after any copy of the key being kept
    // aside; done(ok, why) always runs after the caller returned. The transaction is made at
    // once when nothing waits: a page being closed may have no later moment.
    function put(key, value, done) {
        const start = () => {
            const fail = why => Promise.resolve().then(() => done(false, why));
            if (idb.locked.has(key)) return fail("its unreadable document could not be kept aside");
            if (!idb.db) return fail(idb.failure);
            try {
                const tx = idb.db.transaction(STORE, "readwrite", { durability: "strict" });
                tx.objectStore(STORE).put(value, key);
                tx.oncomplete = () => done(true, "");
                tx.onabort = () => done(false, describe(tx.error));
            } catch (e) {
                fail(describe(e));
            }
        };
        const aside = idb.asides.get(key);
        if (aside) aside.then(start);
        else start();
    }

    return {
        LOCAL, ABSENT, TEXT, NOT_TEXT, NOT_JSON, REFUSED, WRITTEN, KEPT_ASIDE,

        // Why the area cannot be used, or "".
        unavailable(area) {
            if (area !== LOCAL) return reading ? "it is still opening" : idb.db ? "" : idb.failure;
            try {
                window.localStorage.getItem("");
                return "";
            } catch (e) {
                return describe(e);
            }
        },

        // {state, text, skipped} of the document under key.
        read(area, key) {
            let value;
            try {
                value = get(area, key);
            } catch (e) {
                return { state: REFUSED };
            }
            if (value === null || value === undefined) return { state: ABSENT };
            if (typeof value !== "string") return { state: NOT_TEXT };
            return readable(value);
        },

        // Copies the document under key, exactly as it is, to the first free "<key>.unreadable-N"
        // and returns that name, or "" when it cannot. The IndexedDB copy lands later (the
        // listener hears of it); writes of the key wait for it.
        keepAside(area, key) {
            try {
                const value = get(area, key);
                let aside = "";
                for (let n = 1; !aside; ++n)
                    if (get(area, key + ".unreadable-" + n) === null) aside = key + ".unreadable-" + n;
                if (area === LOCAL) {
                    window.localStorage.setItem(aside, value);
                    return aside;
                }
                if (!idb.db) return "";
                idb.records.set(aside, value);
                idb.asides.set(key, new Promise(settle => put(aside, value, (ok, why) => {
                    if (!ok) idb.locked.add(key);
                    idb.asides.delete(key);
                    settle();
                    report(KEPT_ASIDE, ok, why);
                })));
                return aside;
            } catch (e) {
                return "";
            }
        },

        // localStorage: "" when written, else why not. IndexedDB: "" once the write is under
        // way (the listener hears how it ended), else why it cannot start.
        write(area, key, text) {
            if (area === LOCAL) {
                try {
                    window.localStorage.setItem(key, text);
                    return "";
                } catch (e) {
                    return describe(e);
                }
            }
            if (!idb.db) return idb.failure;
            idb.records.set(key, text);
            put(key, text, (ok, why) => report(WRITTEN, ok, why));
            return "";
        },

        // listener(kind, ok, why) hears how each IndexedDB write (WRITTEN) and each copy kept
        // aside (KEPT_ASIDE) ended; null: nobody.
        listen(fn) {
            listener = fn;
        },

        // A copy of text in the game's memory (malloc'd UTF-8; the caller frees it).
        toC(text) {
            const n = lengthBytesUTF8(text) + 1, p = _malloc(n);
            stringToUTF8(text, p, n);
            return p;
        },
    };
})();
