// The floor in the browser: the least a page can do to show the game's frames, the web twin of
// bench/floor (floor --pictures and floor --present-only). No game code: plain WebGL2 on a
// canvas that fills the window in device pixels, with the context the game asks for (no alpha,
// a depth buffer, no antialiasing, the drawing buffer preserved between frames).
//
//   floor.html?census=FILE&mode=pictures|present-only[&fps=F]
//
// FILE is a sprite list from sprite_census ("x y w h PICTURE PW PH" a line, fractions of the
// window from the bottom left; "-" for text and plain colour). Every distinct picture is
// loaded from art/PICTURE.png beside the page at its own size, mipmapped when a sprite draws it
// smaller than that and then read through its mipmaps, as the game does; the rest share one
// 256x256 texture.
//   - mode=pictures (the same work as the game's frame): on every animation frame, clear and
//     draw one blended quad per sprite of the list.
//   - mode=present-only (the least any frame can cost): draw the list once, then on every
//     animation frame only have the browser present the canvas again. A canvas that is not
//     drawn to is not presented, so each frame clears one pixel to the colour it already has.
//
// With fps=F it keeps the game's beat on the browser's animation frames: an animation frame that
// comes less than 1000/F - 4 ms after the last one drawn waits for the next (on a 60 Hz display
// F=50 draws them all, as the game does); without it every animation frame is drawn.
//
// It tells the page's driver through window.floor: {ready, error, frames, sprites, pictures,
// mipmapped}. `frames` counts the frames drawn (or presented).
(function () {
  'use strict';
  const floor = (window.floor = { ready: false, error: null, frames: 0 });
  const params = new URLSearchParams(location.search);
  const mode = params.get('mode') || 'pictures';
  const censusFile = params.get('census');
  const fps = Number(params.get('fps') || 0);
  // Texels per pixel above which a picture is read through its mipmaps (as the game and
  // bench/floor decide it).
  const MINIFIED_FROM = 1.01;

  function fail(message) {
    floor.error = message;
    console.error('floor: ' + message);
  }

  // The list's sprites; a line that is not "x y w h [PICTURE [PW PH]]" is named with its number.
  function parseCensus(text, file) {
    const sprites = [];
    text.split('\n').forEach((raw, i) => {
      const line = raw.trim();
      if (!line || line.startsWith('#')) return;
      const words = line.split(/\s+/);
      const [x, y, w, h] = words.slice(0, 4).map(Number);
      const ownW = words.length > 5 ? Number(words[5]) : 0, ownH = words.length > 6 ? Number(words[6]) : 0;
      if (words.length < 4 || ![x, y, w, h].every(Number.isFinite) || !Number.isInteger(ownW) || !Number.isInteger(ownH) ||
          ownW < 0 || ownH < 0) {
        throw new Error(`${file}:${i + 1}: want "x y w h [PICTURE [PW PH]]", not "${line}"`);
      }
      const picture = words[4] && words[4] !== '-' ? words[4] : null;
      if (picture && !/^[A-Za-z0-9_.-]+$/.test(picture)) throw new Error(`${file}:${i + 1}: "${picture}" is not a picture's name`);
      sprites.push({ x, y, w, h, picture, ownW, ownH });
    });
    return sprites;
  }

  const VERTEX = `#version 300 es
uniform vec4 uRect;
out vec2 vUv;
void main() {
    vec2 c = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    vUv = c;
    gl_Position = vec4((uRect.xy + c * uRect.zw) * 2.0 - 1.0, 0.0, 1.0);
}
`;
  const FRAGMENT = `#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
`;

  function program(gl) {
    const p = gl.createProgram();
    for (const [kind, src] of [[gl.VERTEX_SHADER, VERTEX], [gl.FRAGMENT_SHADER, FRAGMENT]]) {
      const s = gl.createShader(kind);
      gl.shaderSource(s, src);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error('the floor shader does not compile: ' + gl.getShaderInfoLog(s));
      gl.attachShader(p, s);
    }
    gl.linkProgram(p);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error('the floor shader does not link: ' + gl.getProgramInfoLog(p));
    return p;
  }

  function texture(gl, source, w, h, mipmaps) {
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    if (source instanceof Uint8Array) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, source);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, source);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    if (mipmaps) gl.generateMipmap(gl.TEXTURE_2D);
    return t;
  }

  // bench/floor's stand-in picture: premultiplied, a soft square edge and a checker, not a flat fill.
  function standIn(gl) {
    const w = 256, h = 256, px = new Uint8Array(w * h * 4);
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
        const a = Math.min(1, Math.max(0, (0.5 - Math.max(Math.abs(dx), Math.abs(dy))) * 40));
        const i = (y * w + x) * 4;
        px[i] = a * (((x >> 5) + (y >> 5)) & 1 ? 230 : 90);
        px[i + 1] = a * 140;
        px[i + 2] = a * 60;
        px[i + 3] = a * 255;
      }
    }
    return texture(gl, px, w, h, false);
  }

  async function picture(name) {
    const file = `art/${name}.png`;
    const response = await fetch(file);
    if (!response.ok) throw new Error(`${file}: the server answers ${response.status}`);
    try {
      // Its first row at the top of the sprite: texture coordinates run up from the bottom.
      return await createImageBitmap(await response.blob(),
                                     { imageOrientation: 'flipY', premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none' });
    } catch (e) {
      throw new Error(`${file} cannot be decoded (${e.message})`);
    }
  }

  async function start() {
    if (mode !== 'pictures' && mode !== 'present-only') throw new Error(`mode "${mode}": want pictures or present-only`);
    if (!Number.isInteger(fps) || fps < 0 || fps > 1000) throw new Error(`fps "${params.get('fps')}": want a whole number from 0 to 1000`);
    if (!censusFile) throw new Error('no census: open floor.html?census=FILE');
    const response = await fetch(censusFile);
    if (!response.ok) throw new Error(`${censusFile}: the server answers ${response.status}`);
    const sprites = parseCensus(await response.text(), censusFile);

    const canvas = document.getElementById('canvas');
    const fit = () => {
      const ratio = window.devicePixelRatio || 1;
      const w = Math.max(1, Math.round(canvas.clientWidth * ratio)), h = Math.max(1, Math.round(canvas.clientHeight * ratio));
      if (canvas.width === w && canvas.height === h) return false;
      canvas.width = w;
      canvas.height = h;
      return true;
    };
    fit();
    const gl = canvas.getContext('webgl2', {
      alpha: false, depth: true, stencil: false, antialias: false, premultipliedAlpha: false, preserveDrawingBuffer: true,
    });
    if (!gl) throw new Error('this browser gives no WebGL2 context');

    // Which pictures a sprite draws smaller than their own size: those get mipmaps.
    const minified = s => s.ownW > 0 &&
      (s.ownW > s.w * canvas.width * MINIFIED_FROM || s.ownH > s.h * canvas.height * MINIFIED_FROM);
    const needs = new Map();
    for (const s of sprites) {
      if (!s.picture) continue;
      const n = needs.get(s.picture) || { mipmaps: false, w: s.ownW, h: s.ownH };
      n.mipmaps = n.mipmaps || minified(s);
      needs.set(s.picture, n);
    }
    const shared = standIn(gl);
    const textures = new Map();
    await Promise.all([...needs].map(async ([name, n]) => {
      const bitmap = await picture(name);
      if (n.w > 0 && (bitmap.width !== n.w || bitmap.height !== n.h)) {
        throw new Error(`art/${name}.png is ${bitmap.width}x${bitmap.height}, the census says ${n.w}x${n.h}`);
      }
      textures.set(name, texture(gl, bitmap, bitmap.width, bitmap.height, n.mipmaps));
      bitmap.close();
    }));
    const trilinear = gl.createSampler();
    gl.samplerParameteri(trilinear, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
    gl.samplerParameteri(trilinear, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.samplerParameteri(trilinear, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.samplerParameteri(trilinear, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);

    const prog = program(gl);
    const rect = gl.getUniformLocation(prog, 'uRect');
    gl.useProgram(prog);
    gl.uniform1i(gl.getUniformLocation(prog, 'uTexture'), 0);
    gl.bindVertexArray(gl.createVertexArray());
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    // Each sprite's texture and sampler, decided once at the window's first size (a resize
    // keeps them: a texture made without mipmaps is never read through them).
    const draws = sprites.map(s => ({
      s, texture: s.picture ? textures.get(s.picture) : shared, sampler: s.picture && minified(s) ? trilinear : null,
    }));

    function drawAll() {
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.clearColor(0.1, 0.08, 0.07, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.enable(gl.BLEND);
      for (const { s, texture, sampler } of draws) {
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.bindSampler(0, sampler);
        gl.uniform4f(rect, s.x, s.y, s.w, s.h);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      }
      gl.disable(gl.BLEND);
    }

    let still = null;  // present-only: the colour of the still frame's first pixel
    let last = -Infinity;  // the animation frame time of the last frame drawn
    function frame(now) {
      requestAnimationFrame(frame);
      if (fps > 0 && now - last < 1000 / fps - 4) return;
      last = now;
      const resized = fit();
      if (mode === 'pictures' || !still || resized) {
        drawAll();
        if (mode === 'present-only') {
          still = new Uint8Array(4);
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, still);
        }
      } else {
        gl.enable(gl.SCISSOR_TEST);
        gl.scissor(0, 0, 1, 1);
        gl.clearColor(still[0] / 255, still[1] / 255, still[2] / 255, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.disable(gl.SCISSOR_TEST);
      }
      floor.frames++;
    }
    floor.sprites = sprites.length;
    floor.pictures = needs.size;
    floor.mipmapped = [...needs.values()].filter(n => n.mipmaps).length;
    floor.width = canvas.width;
    floor.height = canvas.height;
    floor.ready = true;
    requestAnimationFrame(frame);
  }

  start().catch(e => fail(e.message));
})();
