-- Neovim's own language client (vim.lsp, as in Neovim 0.7) on vortel-lsp:
-- diagnostics, definition, hover and rename on a copy of editors/test/project.
-- Run by run.sh with $VORTEL_LSP (the server), $VORTEL_PROJECT (the copy) and
-- $VORTEL_TEST_LOG (one line per check: "ok <name>" or "FAIL <name>: <why>").
-- Ends Neovim with status 0 when every check passed, 1 otherwise.

local TIMEOUT_MS = 10000
local project = vim.env.VORTEL_PROJECT
local log_lines = {}
local failed = false

local function report(name, ok, why)
  if ok then
    table.insert(log_lines, 'ok ' .. name)
  else
    failed = true
    table.insert(log_lines, 'FAIL ' .. name .. ': ' .. tostring(why))
  end
end

-- Runs one check; an error in it (a nil where a result was due) fails it alone.
local function check(name, body)
  local ok, why = pcall(body)
  report(name, ok, why)
end

local function expect(condition, why)
  if not condition then error(why, 0) end
end

local function buffer_of(file)
  return vim.fn.bufnr(project .. '/' .. file)
end

local function lines_of(file)
  return vim.api.nvim_buf_get_lines(buffer_of(file), 0, -1, false)
end

-- The LSP position of the first `word` on the first line of `file` that holds
-- `line_text` (a plain string); 0-based, and the fixture is ASCII.
local function position_of(file, line_text, word)
  for index, line in ipairs(lines_of(file)) do
    local start = line:find(line_text, 1, true)
    if start then
      local column = line:find(word, start, true)
      return {
        textDocument = { uri = vim.uri_from_bufnr(buffer_of(file)) },
        position = { line = index - 1, character = column - 1 },
      }
    end
  end
  error('no line holds ' .. line_text, 0)
end

-- The one answer of the server to `method`, or an error.
local function request(method, params)
  local answers, err = vim.lsp.buf_request_sync(buffer_of('main.asm'), method, params, TIMEOUT_MS)
  expect(answers, method .. ': ' .. tostring(err))
  for _, answer in pairs(answers) do
    expect(not answer.err, method .. ': ' .. vim.inspect(answer.err))
    return answer.result
  end
  error(method .. ': no answer', 0)
end

local function run()
  vim.cmd('edit ' .. vim.fn.fnameescape(project .. '/main.asm'))
  local exit_code
  local client_id = vim.lsp.start_client({
    name = 'vortel-lsp',
    cmd = { vim.env.VORTEL_LSP, '--debounce-ms', '20' },
    root_dir = project,
    on_exit = function(code) exit_code = code end,
  })
  expect(client_id, 'the client did not start')
  vim.lsp.buf_attach_client(0, client_id)
  local client = vim.lsp.get_client_by_id(client_id)

  check('initialize', function()
    expect(vim.wait(TIMEOUT_MS, function() return client.initialized end), 'no answer to initialize')
    expect(client.server_capabilities.hoverProvider, 'no hoverProvider')
  end)

  check('diagnostics', function()
    local main = buffer_of('main.asm')
    expect(vim.wait(TIMEOUT_MS, function() return #vim.diagnostic.get(main) > 0 end), 'none arrived')
    local diagnostics = vim.diagnostic.get(main)
    expect(#diagnostics == 1, vim.inspect(diagnostics))
    expect(diagnostics[1].lnum == 13, 'on line ' .. diagnostics[1].lnum + 1 .. ', not 14')
    expect(diagnostics[1].severity == vim.diagnostic.severity.ERROR, 'not an error')
    expect(diagnostics[1].message:lower():find('unknown instruction', 1, true), diagnostics[1].message)
  end)

  -- A use in main.asm and the line (0-based) of its definition.
  local definitions = {
    { 'label in the include', 'jal     delay', 'delay', 'lib/video.inc', 3 },
    { 'equ constant in the include', 'la      t1', 'VI_BASE', 'lib/video.inc', 1 },
    { 'label in the same file', 'j       start', 'start', 'main.asm', 5 },
  }
  for _, case in ipairs(definitions) do
    local name, line_text, word, file, line = unpack(case)
    check('definition of ' .. name, function()
      local result = request('textDocument/definition', position_of('main.asm', line_text, word))
      expect(result and result ~= vim.NIL, 'nothing found')
      -- A Location, a list of Locations or of LocationLinks.
      local target = result.uri and result or result[1]
      expect(target, 'an empty list')
      local uri = target.uri or target.targetUri
      local range = target.range or target.targetSelectionRange
      local realpath = vim.loop.fs_realpath
      expect(realpath(vim.uri_to_fname(uri)) == realpath(project .. '/' .. file), 'points into ' .. uri)
      expect(range.start.line == line, 'points to line ' .. range.start.line + 1)
    end)
  end

  check('hover on a constant shows its value', function()
    local result = request('textDocument/hover', position_of('main.asm', 'la      t1', 'VI_BASE'))
    expect(result and result ~= vim.NIL, 'nothing shown')
    local text = table.concat(vim.lsp.util.convert_input_to_markdown_lines(result.contents), '\n')
    local folded = text:lower()
    expect(folded:find('vi_base', 1, true), 'the name is missing: ' .. text)
    expect(folded:find('a4400000', 1, true) or folded:find('2755657728', 1, true),
      'the value is missing: ' .. text)
  end)

  check('rename of a label across files', function()
    local params = position_of('main.asm', 'jal     delay', 'delay')
    params.newName = 'wait_a_while'
    local edit = request('textDocument/rename', params)
    expect(edit and edit ~= vim.NIL, 'no edit')
    local before_main, before_video = lines_of('main.asm'), vim.fn.readfile(project .. '/lib/video.inc')
    vim.lsp.util.apply_workspace_edit(edit, client.offset_encoding)
    local after_main, after_video = lines_of('main.asm'), lines_of('lib/video.inc')
    local expected_main, expected_video = vim.deepcopy(before_main), vim.deepcopy(before_video)
    expected_main[9] = '        jal     wait_a_while'
    expected_video[4] = 'wait_a_while:'
    expect(vim.deep_equal(after_main, expected_main), 'main.asm became ' .. vim.inspect(after_main))
    expect(vim.deep_equal(after_video, expected_video), 'lib/video.inc became ' .. vim.inspect(after_video))
  end)

  check('shutdown', function()
    vim.lsp.stop_client(client_id)
    expect(vim.wait(TIMEOUT_MS, function() return exit_code ~= nil end), 'the server did not exit')
    expect(exit_code == 0, 'the server exited with ' .. exit_code)
  end)
end

local ok, why = pcall(run)
report('test script', ok, why)
vim.fn.writefile(log_lines, vim.env.VORTEL_TEST_LOG)
vim.cmd(failed and 'cquit' or 'qall!')
