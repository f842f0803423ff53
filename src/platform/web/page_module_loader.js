// Put before the page program's glue: the program's WebAssembly module is
// carried inside digipat-page.js itself, gzip-compressed and in base64, so that
// the page fetches no .wasm file (it opens from file:// as from any host) and
// the one file is less than half the size of the plain module in base64.
// embed_page_module.mjs puts the module in place of the marker.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  var text = atob('@DIGIPAT_PAGE_MODULE@');
  var packed = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) packed[i] = text.charCodeAt(i);
  var unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  new Response(unpacked).arrayBuffer()
    .then(function (binary) { return WebAssembly.instantiate(binary, imports); })
    .then(function (result) { receiveInstance(result.instance, result.module); },
      function (reason) { abort('the program\'s module did not load: ' + reason); });
  return {};
};
