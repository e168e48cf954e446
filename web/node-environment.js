// Test programs under node see the environment of the process that started them (the source
// folder, a temporary folder), as the native ones do.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
// This emscripten fetches the wasm whenever fetch exists, which node's cannot do for a file
// path: read it beside the script instead.
Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
