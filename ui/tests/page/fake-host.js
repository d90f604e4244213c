// A fake host for page tests, injected before the page's own script. It answers the bridge's calls
// (plug-in operations kept in memory, as configured by `window.__fakeHostConfig`), records every
// call in `window.__fakeHost.calls`, and delivers host events through the page's entry point.
// It lives with the tests only; the shipped bundle never contains it.
(() => {
  const config = window.__fakeHostConfig || {};
  const calls = [];
  const files = new Map(Object.entries(config.stores || {}));
  const open = new Map();
  const answers = {
    open: [...((config.dialogs && config.dialogs.open) || [])],
    save: [...((config.dialogs && config.dialogs.save) || [])],
  };
  // Files the fs plug-in reads, by absolute path: base64 text (tests add to it at run time).
  const fsFiles = Object.assign({}, config.fsFiles || {});
  const state = { maximized: !!config.maximized, minimized: false, closed: false, interceptClose: false, dragging: 0 };

  const clone = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

  function loadedStore(path) {
    const store = open.get(path);
    if (!store) throw `store ${path} is not loaded`;
    return store;
  }

  const plugins = {
    os: {
      platform: () => config.platform || 'linux',
      type: () => (config.platform === 'macos' ? 'macos' : 'linux'),
      arch: () => 'x86_64',
      family: () => 'unix',
      locale: () => (config.locale === undefined ? null : config.locale),
      version: () => '1.0',
      exe_extension: () => '',
    },
    store: {
      load: ({ path, defaults }) => {
        if (config.storeError) throw config.storeError;
        const data = Object.assign({}, clone(defaults) || {}, clone(files.get(path)) || {});
        open.set(path, { data });
        return null;
      },
      get: ({ path, key }) => {
        const { data } = loadedStore(path);
        return Object.hasOwn(data, key) ? { value: clone(data[key]), exists: true } : { value: null, exists: false };
      },
      set: ({ path, key, value }) => {
        loadedStore(path).data[key] = clone(value);
        return null;
      },
      has: ({ path, key }) => Object.hasOwn(loadedStore(path).data, key),
      delete: ({ path, key }) => {
        const { data } = loadedStore(path);
        const had = Object.hasOwn(data, key);
        delete data[key];
        return had;
      },
      save: ({ path }) => {
        files.set(path, clone(loadedStore(path).data));
        return null;
      },
      keys: ({ path }) => Object.keys(loadedStore(path).data),
      length: ({ path }) => Object.keys(loadedStore(path).data).length,
    },
    window: {
      show_project: () => null,
      close: () => ((state.closed = true), null),
      minimize: () => ((state.minimized = true), null),
      maximize: () => ((state.maximized = true), null),
      unmaximize: () => ((state.maximized = false), null),
      toggle_maximize: () => ((state.maximized = !state.maximized), null),
      is_maximized: () => state.maximized,
      start_dragging: () => ((state.dragging += 1), null),
      intercept_close: ({ enabled }) => ((state.interceptClose = enabled), null),
    },
    fs: {
      read_file: ({ path }) => {
        if (!Object.hasOwn(fsFiles, path)) throw `cannot read ${path}: No such file or directory`;
        return fsFiles[path];
      },
      exists: ({ path }) => Object.hasOwn(fsFiles, path),
    },
    path: {
      resolve_directory: ({ directory, path }) => {
        const folder = directory === 'document' ? '/home/u/Documents' : `/home/u/.${directory}`;
        return path === undefined ? folder : `${folder}/${path}`;
      },
      join: ({ paths }) => paths.join('/').replace(/\/+/g, '/'),
    },
    dialog: {
      open: () => (answers.open.length ? answers.open.shift() : null),
      save: () => (answers.save.length ? answers.save.shift() : null),
      message: () => null,
      ask: () => true,
      confirm: () => true,
    },
  };

  // The host's own commands, answered the way the host would; the tests read what was sent.
  const commands = {
    start_project_path: () => config.startProjectPath ?? null,
    send_udp: () => null,
    broadcast_udp: () => {
      if (state.udpUnbound) throw 'UDP socket not bound';
      return null;
    },
    add_file: ({ path }) => {
      if (config.unreadable && config.unreadable.includes(path)) throw 'Error reading file';
      const size = config.imageSizes && Object.hasOwn(config.imageSizes, path) ? config.imageSizes[path] : 1024;
      return { size, sha256: 'ab'.repeat(32) };
    },
    get_http_info: () => ({ port: config.httpPort || 53124, local_addrs: [] }),
    get_udp_info: () => ({ port: config.udpPort || 40001 }),
    // Recovery files: `config.leftWork` lists {id, saved_at, file_path, text}; what this run writes
    // is kept in `recovery.own`.
    list_recovery: () => ({
      files: recovery.left.map(({ id, saved_at, file_path }) => ({ id, saved_at, file_path })),
      set_aside: config.setAside || [],
    }),
    discard_recovery: ({ id }) => {
      if (id === undefined) recovery.own = null;
      else recovery.left = recovery.left.filter((left) => left.id !== id);
      return null;
    },
  };
  const recovery = { left: [...(config.leftWork || [])], own: null };
  const recoveryParts = new Map();
  // A write's text with its tokens replaced by the held parts; the parts it does not list go.
  const spliceParts = (data, nonce, parts) => {
    for (const id of parts) if (!recoveryParts.has(id)) throw `unknown recovery part ${id}`;
    const whole = data.replace(new RegExp(`"${nonce}:(\\d+)"`, 'g'), (_, id) => recoveryParts.get(id));
    for (const id of [...recoveryParts.keys()]) if (!parts.includes(id)) recoveryParts.delete(id);
    return whole;
  };
  plugins.clipboard = { write_text: () => null };

  function invoke(name, args) {
    if (Object.hasOwn(commands, name)) return commands[name](args);
    const match = /^plugin:([^|]+)\|(.+)$/.exec(name);
    const operation = match && plugins[match[1]] && plugins[match[1]][match[2]];
    if (!operation) throw `unknown command ${name}`;
    return operation(args);
  }

  window.webkit = {
    messageHandlers: {
      vantor: {
        postMessage(message) {
          if (message.kind === 'ready') {
            state.ready = true;
            return Promise.resolve(null);
          }
          const args = JSON.parse(message.args);
          // Recorded at once, so that a test with the page's clock stopped still sees it.
          calls.push({ name: message.name, args });
          return new Promise((resolve, reject) => {
            // Answer on a later turn, as the real host does.
            setTimeout(() => {
              try {
                const answer = invoke(message.name, args);
                resolve(JSON.stringify(answer === undefined ? null : answer));
              } catch (e) {
                reject(new Error(typeof e === 'string' ? e : String(e && e.message)));
              }
            }, 0);
          });
        },
      },
    },
  };

  // Project files and file reads: the calls that carry whole documents or answer bytes arrive as
  // the body of a POST to the bulk endpoint (a line of JSON arguments, then the largest string
  // argument as it is); the answer's media type says how it reads.
  const vtFiles = new Map(Object.entries(config.vtFiles || {}));
  const vtCommands = {
    open_vt: ({ path }) => {
      if (!vtFiles.has(path)) throw `failed to read ${path}: No such file or directory`;
      return new Response(vtFiles.get(path), { headers: { 'Content-Type': 'text/plain; charset=utf-8' } });
    },
    // Byte answers come as they are: the fake's files hold base64 text.
    'plugin:fs|read_file': ({ path }) => {
      if (!Object.hasOwn(fsFiles, path)) throw `cannot read ${path}: No such file or directory`;
      const bytes = Uint8Array.from(atob(fsFiles[path]), (c) => c.charCodeAt(0));
      return new Response(bytes, { headers: { 'Content-Type': 'application/octet-stream' } });
    },
    // The export's save dialog and write, answered as configured: written, cancelled or failed.
    'plugin:export|save_csv': () => {
      if (config.exportError) throw config.exportError;
      return new Response(JSON.stringify(!config.exportCancelled), { headers: { 'Content-Type': 'application/json' } });
    },
    // Long strings come once as parts; a write's string tokens "<nonce>:<id>" stand for them.
    put_recovery_part: ({ id, json }) => {
      recoveryParts.set(id, json);
      return new Response('null', { headers: { 'Content-Type': 'application/json' } });
    },
    write_recovery: ({ data, filePath, nonce, parts }) => {
      if (nonce) data = spliceParts(data, nonce, parts);
      recovery.own = { data, filePath };
      return new Response('null', { headers: { 'Content-Type': 'application/json' } });
    },
    read_recovery: ({ id }) => {
      const left = recovery.left.find((l) => l.id === id);
      if (!left) throw `no recovery file ${id}`;
      recovery.left = recovery.left.filter((l) => l !== left);
      recovery.own = { data: left.text, filePath: left.file_path };
      return new Response(left.text, { headers: { 'Content-Type': 'text/plain; charset=utf-8' } });
    },
    save_vt: ({ path, data, nonce, parts }) => {
      if (config.saveVtError) throw config.saveVtError;
      if (nonce) data = spliceParts(data, nonce, parts);
      vtFiles.set(path, data);
      return new Response('null', { headers: { 'Content-Type': 'application/json' } });
    },
  };
  const pageFetch = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const match = /^\/__bulk\/(.+)$/.exec(new URL(String(input), location.href).pathname);
    if (!match) return pageFetch(input, init);
    const name = decodeURIComponent(match[1]);
    const body = String(init && init.body);
    const newline = body.indexOf('\n');
    const head = JSON.parse(newline < 0 ? body : body.slice(0, newline));
    const args = head.args;
    if (head.bulkKey) args[head.bulkKey] = body.slice(newline + 1);
    calls.push({ name, args });
    await new Promise((resolve) => setTimeout(resolve, 0));
    try {
      if (!vtCommands[name]) throw `unknown command ${name}`;
      return vtCommands[name](args);
    } catch (e) {
      return new Response(String(e), { status: 500 });
    }
  };

  window.__fakeHost = {
    calls,
    state,
    recovery,
    files,
    fsFiles,
    answers,
    vtFiles,
    /** Delivers one host event to the page. */
    emit(event, payload) {
      window.__vantorHost.deliver([[event, payload]]);
    },
  };
})();
