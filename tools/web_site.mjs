// Makes the served site of the web build: `node tools/web_site.mjs BUILD_DIR SITE_DIR`.
//
// BUILD_DIR holds what the link made (index.html, index.js, index.wasm, index.data) and the
// page's companions (manifest.webmanifest, icon-192.png, icon-512.png); SITE_DIR receives,
// and nothing else:
//   index.html            the page (served no-cache: it is what names the build)
//   sw.js                 the service worker of this build (no-cache, a fixed name)
//   NAME.HASH.EXT         every other file, named by its content (cached for good)
//   index.ID.html         the page again, under this build's id, for the service worker
// and beside each file that compresses, its .br (brotli) and .gz (zopfli) forms. A file's name
// changes exactly when its bytes do; the page names every other file, so its hash (with the
// service worker's), the build's id, changes whenever anything of the build does.
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { basename, dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const HASH_LENGTH = 16;  // hex digits of SHA-256 in a file's name
const HASHED = new RegExp(`\\.[0-9a-f]{${HASH_LENGTH}}\\.[a-z]+$`);
const COMPRESSED = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest']);
const SW_TEMPLATE = resolve(dirname(fileURLToPath(import.meta.url)), '../web/sw.js');

function fail(message) {
  console.error(`web_site: ${message}`);
  process.exit(2);
}

const hash = bytes => createHash('sha256').update(bytes).digest('hex').slice(0, HASH_LENGTH);
const hashedName = (name, bytes) => `${basename(name, extname(name))}.${hash(bytes)}${extname(name)}`;

// Replaces `from` (which must occur) with `to` everywhere in `text`.
function replaceAll(text, from, to, where) {
  if (!text.includes(from)) fail(`${where}: found no ${JSON.stringify(from)} to rewrite`);
  return text.split(from).join(to);
}

// Each compressible file gets its .br and .gz forms, at the tools' strongest settings. Forms of a
// content-named file that the previous site already has are the same bytes: they are kept.
async function compressAll(dir, names, previous) {
  const jobs = [];
  for (const name of names) {
    if (!COMPRESSED.has(extname(name))) continue;
    const file = join(dir, name);
    for (const [ext, tool, args] of [['.br', 'brotli', ['--quality=11', '--force', `--output=${file}.br`, file]],
                                     ['.gz', 'zopfli', ['--gzip', file]]]) {
      const kept = join(previous, name + ext);
      if (HASHED.test(name) && existsSync(kept)) copyFileSync(kept, file + ext);
      else jobs.push([tool, args]);
    }
  }
  const run = promisify(execFile);
  const workers = Array.from({ length: Math.min(jobs.length, availableParallelism()) }, async () => {
    for (let job; (job = jobs.shift());) await run(...job);
  });
  await Promise.all(workers);
}

async function main() {
  const [buildDir, siteDir] = process.argv.slice(2);
  if (!buildDir || !siteDir) fail('usage: node tools/web_site.mjs BUILD_DIR SITE_DIR');
  const read = name => {
    const file = join(buildDir, name);
    if (!existsSync(file)) fail(`${file} is missing: build the web version first`);
    return readFileSync(file);
  };
  const out = new Map();  // served name -> bytes
  const named = {};       // the link's name -> the served one
  for (const name of ['index.js', 'index.wasm', 'index.data', 'icon-192.png', 'icon-512.png']) {
    const bytes = read(name);
    named[name] = hashedName(name, bytes);
    out.set(named[name], bytes);
  }

  const manifest = JSON.parse(read('manifest.webmanifest'));
  for (const icon of manifest.icons || []) {
    if (!named[icon.src]) fail(`manifest.webmanifest: icon ${icon.src} is not one of the build's`);
    icon.src = named[icon.src];
  }
  const manifestBytes = Buffer.from(JSON.stringify(manifest, null, 2) + '\n');
  named['manifest.webmanifest'] = hashedName('manifest.webmanifest', manifestBytes);
  out.set(named['manifest.webmanifest'], manifestBytes);

  // The page loads the script by its new name and tells the loader the other two.
  let page = read('index.html').toString();
  page = replaceAll(page, 'src="index.js"', `src="${named['index.js']}"`, 'index.html');
  page = replaceAll(page, 'href="manifest.webmanifest"', `href="${named['manifest.webmanifest']}"`, 'index.html');
  page = replaceAll(page, '"icon-192.png"', `"${named['icon-192.png']}"`, 'index.html');
  const files = { 'index.wasm': named['index.wasm'], 'index.data': named['index.data'] };
  page = replaceAll(page, 'var shBuild = null;', `var shBuild = ${JSON.stringify({ files })};`, 'index.html');
  const pageBytes = Buffer.from(page);
  const swTemplate = readFileSync(SW_TEMPLATE, 'utf8');
  const id = hash(Buffer.concat([pageBytes, Buffer.from(swTemplate)]));
  const build = { id, page: `index.${id}.html`, files: [...out.keys()] };
  out.set('index.html', pageBytes);
  out.set(build.page, pageBytes);

  const sw = replaceAll(swTemplate, 'const BUILD = null;', `const BUILD = ${JSON.stringify(build)};`, SW_TEMPLATE);
  out.set('sw.js', Buffer.from(sw));

  // Made aside and swapped in whole, so a server never serves half of two builds.
  const fresh = `${siteDir}.new`;
  rmSync(fresh, { recursive: true, force: true });
  mkdirSync(fresh, { recursive: true });
  for (const [name, bytes] of out) writeFileSync(join(fresh, name), bytes);
  await compressAll(fresh, [...out.keys()], siteDir);
  rmSync(siteDir, { recursive: true, force: true });
  renameSync(fresh, siteDir);
  console.log(`web_site: build ${id} in ${siteDir}`);
}

await main();
