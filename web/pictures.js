// The pictures' side in the page, for the web backend's picture format
// (src/platform/backend/web/web_pictures.cpp), which reaches it through Module.shPictures.
// Linked in ahead of the game's own code (--pre-js).
//
// The art ships as vector pictures (data/art/NAME.svg). Each is parsed by the browser as the
// game's data arrives (a preload plugin: the game starts once every one is parsed or has
// failed), and kept as an image element; drawing one at its own size into a canvas gives the
// texture's pixels the moment the game asks, and the image stays for a texture made again.
// The browser's other decoders of preloaded files stay off: the game decodes its own sounds.
Module.noImageDecoding = true;
Module.noAudioDecoding = true;
Module.shPictures = (function () {
    const parsed = new Map();  // file -> {image} or {failure}
    let canvas = null, context = null;

    function toC(text) {
        const size = lengthBytesUTF8(text) + 1, p = _malloc(size);
        stringToUTF8(text, p, size);
        return p;
    }

    function describe(error) {
        return error && error.message ? error.message : "the browser cannot draw it";
    }

    // The preload plugin: keeps the file as it is and the parsed picture beside it.
    Module.preloadPlugins = [].concat(Module.preloadPlugins || [], {
        canHandle: name => /^\/data\/art\/[^/]+\.svg$/.test(name),
        handle: (bytes, name, onload) => {
            const url = URL.createObjectURL(new Blob([bytes], { type: "image/svg+xml" }));
            const image = new Image();
            image.src = url;
            const done = entry => {
                URL.revokeObjectURL(url);
                parsed.set(normal(name), entry);
                onload(bytes);
            };
            image.decode().then(() => done({ image }), error => done({ failure: describe(error) }));
        },
    });

    // "/./data//art/x.svg" and "/data/art/x.svg" are the same file.
    function normal(file) {
        const parts = [];
        for (const part of file.split("/")) {
            if (part === "..") parts.pop();
            else if (part && part !== ".") parts.push(part);
        }
        return "/" + parts.join("/");
    }

    function picture(file) {
        const entry = parsed.get(normal(file));
        if (!entry) return { failure: "the page did not parse it" };
        if (entry.failure) return entry;
        if (!entry.image.naturalWidth || !entry.image.naturalHeight) return { failure: "it has no size of its own" };
        return entry;
    }

    return {
        size(file, wh) {
            const p = picture(file);
            if (p.failure) return toC(p.failure);
            HEAP32[wh >> 2] = p.image.naturalWidth;
            HEAP32[(wh >> 2) + 1] = p.image.naturalHeight;
            return 0;
        },
        draw(file, pixels, w, h) {
            const p = picture(file);
            if (p.failure) return toC(p.failure);
            try {
                if (!canvas) {
                    canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(w, h) : document.createElement("canvas");
                }
                if (canvas.width !== w || canvas.height !== h || !context) {
                    canvas.width = w;
                    canvas.height = h;
                    context = canvas.getContext("2d", { willReadFrequently: true, colorSpace: "srgb" });
                }
                context.clearRect(0, 0, w, h);
                context.drawImage(p.image, 0, 0, w, h);
                HEAPU8.set(context.getImageData(0, 0, w, h).data, pixels);
                return 0;
            } catch (error) {
                return toC(describe(error));
            }
        },
    };
})();
