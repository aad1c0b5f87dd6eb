// The best score, kept both in localStorage and in IndexedDB, so a test can tell which store a cache clean
// emptied and which one the launcher kept.
(function () {
    "use strict";

    var storageKey = "engine-best";
    var storeName = "scores";

    function readLocal() {
        try {
            var text = window.localStorage.getItem(storageKey);
            return text === null ? null : Number(text);
        } catch (error) {
            return null;
        }
    }

    function writeLocal(best) {
        window.localStorage.setItem(storageKey, String(best));
    }

    var database = new Promise(function (resolve, reject) {
        var request = window.indexedDB.open("engine-game", 1);
        request.onupgradeneeded = function () {
            request.result.createObjectStore(storeName);
        };
        request.onsuccess = function () {
            resolve(request.result);
        };
        request.onerror = function () {
            reject(request.error);
        };
    });

    function readIndexed() {
        return database.then(function (db) {
            return new Promise(function (resolve, reject) {
                var request = db.transaction(storeName, "readonly").objectStore(storeName).get("best");
                request.onsuccess = function () {
                    resolve(request.result === undefined ? null : request.result);
                };
                request.onerror = function () {
                    reject(request.error);
                };
            });
        });
    }

    // Settles when the transaction is complete, that is when the value is on disk, not merely queued.
    function writeIndexed(best) {
        return database.then(function (db) {
            return new Promise(function (resolve, reject) {
                var transaction = db.transaction(storeName, "readwrite");
                transaction.objectStore(storeName).put(best, "best");
                transaction.oncomplete = function () {
                    resolve();
                };
                transaction.onerror = transaction.onabort = function () {
                    reject(transaction.error);
                };
            });
        });
    }

    window.bestScore = {
        // What each store holds: { local: number or null, indexed: number or null }.
        load: function () {
            return readIndexed().catch(function () {
                return null;
            }).then(function (indexed) {
                return { local: readLocal(), indexed: indexed };
            });
        },
        // Settles once both stores have the value.
        save: function (best) {
            try {
                writeLocal(best);
            } catch (error) {
                return Promise.reject(error);
            }
            return writeIndexed(best);
        },
    };
})();
