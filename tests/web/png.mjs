// PNG files as the desktop game writes its screenshots (8 bits a channel, RGB or RGBA, not
// interlaced), decoded in Node for comparing frames pixel by pixel.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

export function readPng(file) {
  const b = readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at + 8 <= b.length) {
    const n = b.readUInt32BE(at), type = b.toString('latin1', at + 4, at + 8), chunk = b.subarray(at + 8, at + 8 + n);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[chunk[9]];
      if (chunk[8] !== 8 || !channels || chunk[12] !== 0) throw new Error(`${file}: not an 8-bit RGB or RGBA PNG without interlacing`);
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + n;
  }
  const raw = inflateSync(Buffer.concat(data)), row = width * channels, pixels = Buffer.alloc(row * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (row + 1)], line = raw.subarray(y * (row + 1) + 1, (y + 1) * (row + 1));
    const out = y * row, up = (y - 1) * row;
    for (let x = 0; x < row; ++x) {
      const a = x >= channels ? pixels[out + x - channels] : 0, b = y ? pixels[up + x] : 0;
      const c = y && x >= channels ? pixels[up + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[out + x] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

// The share of pixels where some colour channel of `a` and `b` (the same size) differs by more
// than `levels`, and the largest difference.
export function differing(a, b, levels) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`${a.width}x${a.height} against ${b.width}x${b.height}`);
  let over = 0, worst = 0;
  for (let i = 0, n = a.width * a.height; i < n; ++i) {
    let d = 0;
    for (let k = 0; k < 3; ++k) d = Math.max(d, Math.abs(a.pixels[i * a.channels + k] - b.pixels[i * b.channels + k]));
    if (d > levels) ++over;
    worst = Math.max(worst, d);
  }
  return { share: over / (a.width * a.height), worst };
}
