// The pictures' side in the page, for the web backend's picture format
// (src/platform/backend/web/web_pictures.cpp), which reaches it through Module.shPictures.
// Linked in ahead of the game's own code (--pre-js).
//
// The art ships as vector pictures (data/art/NAME.svg). The browser parses them as the game's
// data arrives (a preload plugin: the game starts once they are parsed), all in one document
// where each picture keeps its own viewport, side by side: one parse costs a fraction of 78
// (each image document has its own overhead). Drawing a picture's rectangle of it at its own
// size into a canvas gives the texture's pixels the moment the game asks; the document stays
// for a texture made again. A document that does not parse has each picture parsed alone, so
// one bad file fails only itself. The browser's other decoders of preloaded files stay off: the game decodes its
// own sounds.
Module.noImageDecoding = true;
Module.noAudioDecoding = true;
Module.shPictures = (function () {
    const parsed = new Map();  // file -> {image, x, y, sw, sh: its rectangle of image; w, h: its size} or {failure}
    let canvas = null, context = null;

    function toC(text) {
        const size = lengthBytesUTF8(text) + 1, p = _malloc(size);
        stringToUTF8(text, p, size);
        return p;
    }

    function describe(error) {
        return error && error.message ? error.message : "the browser cannot draw it";
    }

    // "/./data//art/x.svg" and "/data/art/x.svg" are the same file.
    function normal(file) {
        const parts = [];
        for (const part of file.split("/")) {
            if (part === "..") parts.pop();
            else if (part && part !== ".") parts.push(part);
        }
        return "/" + parts.join("/");
    }

    function parseImage(text) {
        const url = URL.createObjectURL(new Blob([text], { type: "image/svg+xml" }));
        const image = new Image();
        image.src = url;
        return image.decode().then(() => image).finally(() => URL.revokeObjectURL(url));
    }

    function parseAlone(p) {
        const own = piece(p);
        if (!own) return Promise.resolve({ failure: "it has no size of its own" });
        return parseImage(p.bytes).then(image => ({ image, x: 0, y: 0, sw: image.naturalWidth, sh: image.naturalHeight, w: own.w, h: own.h }),
                                        error => ({ failure: describe(error) }));
    }

    // The picture's root element, its size (its width and height, else its viewBox's, as the
    // desktop's rasteriser takes it) and what it holds, or null when it has no size. Its ids
    // (and what refers to them) get the file's name before them, so two pictures' ids cannot
    // meet in the shared document.
    function piece(p) {
        const text = new TextDecoder().decode(p.bytes);
        const root = /<svg\b([^>]*)>/.exec(text), end = text.lastIndexOf("</svg>");
        if (!root || root[1].endsWith("/") || end < root.index) return null;
        const attribute = name => (new RegExp("\\s" + name + "=\"([^\"]*)\"").exec(root[1]) || [])[1];
        const length = name => (/^\s*([0-9]+(?:\.[0-9]+)?)(?:px)?\s*$/.exec(attribute(name) || "") || [])[1];
        const box = (attribute("viewBox") || "").trim().split(/[\s,]+/).map(Number);
        const w = Math.ceil(+(length("width") || box[2])), h = Math.ceil(+(length("height") || box[3]));
        if (!(w > 0 && h > 0)) return null;
        const own = p.file.replace(/^.*\//, "").replace(/\.svg$/, "") + "--";
        const body = text.slice(root.index + root[0].length, end)
            .replace(/\bid="([^"]*)"/g, (m, id) => `id="${own}${id}"`)
            .replace(/url\(#([^)]*)\)/g, (m, id) => `url(#${own}${id})`)
            .replace(/href="#([^"]*)"/g, (m, id) => `href="#${own}${id}"`);
        return { w, h, attributes: root[1].replace(/\s(width|height|x|y)="[^"]*"/g, ""), body };
    }

    // Every picture of `batch` in one document, in rows 4096 wide with 4 pixels between them.
    async function parseTogether(batch) {
        const WIDTH = 4096, GAP = 4;
        const pieces = batch.map(p => ({ p, piece: piece(p) })), placed = pieces.filter(x => x.piece);
        placed.sort((a, b) => b.piece.h - a.piece.h);
        let x = 0, y = 0, row = 0;
        const parts = [];
        for (const item of placed) {
            const { w, h, attributes, body } = item.piece;
            if (x > 0 && x + w > WIDTH) {
                x = 0;
                y += row + GAP;
                row = 0;
            }
            item.at = { x, y, sw: w, sh: h, w, h };
            parts.push(`<svg x="${x}" y="${y}" width="${w}" height="${h}"${attributes}>${body}</svg>`);
            x += w + GAP;
            row = Math.max(row, h);
        }
        const entries = new Map();
        if (placed.length) {
            const width = Math.max(...placed.map(i => i.at.x + i.at.w)), height = y + row;
            const image = await parseImage(`<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" ` +
                                           `width="${width}" height="${height}">${parts.join("")}</svg>`);
            for (const item of placed) entries.set(item.p, Object.assign({ image }, item.at));
        }
        for (const item of pieces)
            if (!item.piece) entries.set(item.p, await parseAlone(item.p));
        return entries;
    }

    // The files come in one burst as the data arrives; they are parsed once it is over.
    const pending = [];
    async function parsePending() {
        const batch = pending.splice(0);
        let entries;
        try {
            entries = await parseTogether(batch);
        } catch (error) {
            entries = new Map(await Promise.all(batch.map(async p => [p, await parseAlone(p)])));
        }
        for (const p of batch) {
            parsed.set(p.file, entries.get(p));
            p.onload(p.bytes);
        }
    }

    // The preload plugin: keeps the file as it is and its parsed picture beside it.
    Module.preloadPlugins = [].concat(Module.preloadPlugins || [], {
        canHandle: name => /^\/data\/art\/[^/]+\.svg$/.test(name),
        handle: (bytes, name, onload) => {
            pending.push({ file: normal(name), bytes, onload });
            if (pending.length === 1) queueMicrotask(parsePending);
        },
    });

    function picture(file) {
        const entry = parsed.get(normal(file));
        if (!entry) return { failure: "the page did not parse it" };
        if (entry.failure) return entry;
        if (!entry.w || !entry.h) return { failure: "it has no size of its own" };
        return entry;
    }

    return {
        size(file, wh) {
            const p = picture(file);
            if (p.failure) return toC(p.failure);
            HEAP32[wh >> 2] = p.w;
            HEAP32[(wh >> 2) + 1] = p.h;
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
                context.drawImage(p.image, p.x, p.y, p.sw, p.sh, 0, 0, w, h);
                HEAPU8.set(context.getImageData(0, 0, w, h).data, pixels);
                return 0;
            } catch (error) {
                return toC(describe(error));
            }
        },
    };
})();
