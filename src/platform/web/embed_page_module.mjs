// Makes the page's one program file: the linked glue with its WebAssembly
// module, gzip-compressed and in base64, in place of page_module_loader.js's
// marker.
//   node embed_page_module.mjs GLUE.js MODULE.wasm OUTPUT.js
import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync, constants } from 'node:zlib';

const kMarker = '@DIGIPAT_PAGE_MODULE@';

const [glueFile, moduleFile, outputFile] = process.argv.slice(2);
if (!outputFile) {
  console.error('usage: node embed_page_module.mjs GLUE.js MODULE.wasm OUTPUT.js');
  process.exit(2);
}
const glue = readFileSync(glueFile, 'utf8');
const parts = glue.split(kMarker);
if (parts.length !== 2) {
  console.error(`${glueFile}: the module's marker ${kMarker} occurs ${parts.length - 1} times, not once`);
  process.exit(1);
}
const packed = gzipSync(readFileSync(moduleFile), { level: constants.Z_BEST_COMPRESSION });
writeFileSync(outputFile, parts[0] + packed.toString('base64') + parts[1]);
