-- ardour7-lua ardour_session.lua create|reopen SESSION_DIR PLUGIN_URI
-- create: a session with a stereo track whose test tone (1 kHz, -18 dB,
-- ardour_tone.lua) feeds the equaliser with its 1000 Hz band at +6 dB, saved.
-- reopen: loads the session, checks the band came back, saves it again.
local mode, dir, uri = arg[1], arg[2], arg[3]
local band_1000hz = 18  -- the band's place among the plug-in's control inputs

AudioEngine:set_backend("None (Dummy)", "", "")

local function fail(text)
  print("FAIL: " .. text)
  os.exit(1)
end

local function equaliser(session)
  for track in session:get_tracks():iter() do
    local i = 0
    while true do
      local proc = track:nth_plugin(i)
      if proc:isnil() then break end
      if proc:display_name() == "Mavix Graviq" then return proc end
      i = i + 1
    end
  end
  return nil
end

if mode == "create" then
  local session = create_session(dir, "session", 48000)
  if not session then fail("no session created") end
  local tracks = session:new_audio_track(2, 2, nil, 1, "Tone", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true)
  local track = tracks:front()
  local tone = ARDOUR.LuaAPI.new_luaproc(session, "Mavix Test Tone")
  if tone:isnil() then fail("no test tone") end
  track:add_processor_by_index(tone, 0, nil, true)
  local eq = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
  if eq:isnil() then fail("Ardour did not load " .. uri) end
  if track:add_processor_by_index(eq, 1, nil, true) ~= 0 then fail("the equaliser was not inserted") end
  if not ARDOUR.LuaAPI.set_processor_param(eq, band_1000hz, 6) then fail("the band was not set") end
  -- Ardour hands a new value to the plug-in's port with the next processing
  -- cycle; let the engine run a few before saving, as it does for a user.
  ARDOUR.LuaAPI.usleep(300000)
  session:save_state("", false, false, false, false, false)
  close_session()
elseif mode == "reopen" then
  local session = load_session(dir, "session")
  if not session then fail("the session did not load") end
  local eq = equaliser(session)
  if not eq then fail("the equaliser is missing from the reopened session") end
  local value = ARDOUR.LuaAPI.get_processor_param(eq, band_1000hz)
  if value ~= 6 then fail("the band came back as " .. tostring(value)) end
  session:save_state("", false, false, false, false, false)
  close_session()
else
  fail("usage: create|reopen SESSION_DIR PLUGIN_URI")
end
print("ok: " .. mode)
