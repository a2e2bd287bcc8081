-- SPDX-License-Identifier: GPL-3.0-or-later
-- ardour7-lua ardour_session.lua create|reopen SESSION_DIR PLUGIN_URI EXPORT_DIR [PRESET_LABEL PRESET_EXPORT_DIR]
-- create: a session with a stereo track whose test tone (1 kHz, -18 dB,
-- ardour_tone.lua) feeds the equaliser with its 1000 Hz band at +4 dB (off
-- the patch's three-decimal grid), bounced live into EXPORT_DIR, then saved.
-- reopen: loads the session, checks the band came back, saves it again and
-- bounces it into EXPORT_DIR; with a preset label, then applies that preset
-- (written by graviq state), moves Scale to +/-6 dB, checks every band port
-- still holds the preset's value and bounces into PRESET_EXPORT_DIR.
local mode, dir, uri, export_dir, preset_label, preset_dir = arg[1], arg[2], arg[3], arg[4], arg[5], arg[6]
-- Places among the plug-in's control inputs: band b is b (0 is 15 Hz, 18 is 1000 Hz).
local band_1000hz, scale = 18, 33
local export_preset = "6a1d0c7e-5b1f-4c8e-9a51-2f3d0e4b7c11"  -- float WAV, written by ardour_check.sh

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

-- One second of the session as the master bus plays it, as a float WAV.
local function bounce(session, folder)
  -- Ardour hands a new value to the plug-in's port with the next processing
  -- cycle; let the engine run a few first, as it does for a user.
  ARDOUR.LuaAPI.usleep(300000)
  local export = session:simple_export()
  if not export:set_preset(export_preset) then fail("no export preset") end
  export:set_folder(folder)
  export:set_range(0, 48000)
  if not export:run_export() then fail("the export did not run") end
end

-- The band values ardour_check.sh gives graviq: (b % 5 - 2) * 1.5 dB, the
-- bands from 630 Hz to 1600 Hz at 0 dB but 1000 Hz at -6 dB.
local function preset_band(b)
  if b == band_1000hz then return -6 end
  if b >= 16 and b <= 20 then return 0 end
  return (b % 5 - 2) * 1.5
end

-- Each step runs in a function of its own, so that no Lua value still holds
-- a track, processor or plug-in of the session when it closes: collected
-- afterwards, such a value would free memory the closed session freed
-- already.
local function create()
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
  if not ARDOUR.LuaAPI.set_processor_param(eq, band_1000hz, 4) then fail("the band was not set") end
  bounce(session, export_dir)
  session:save_state("", false, false, false, false, false)
end

local function reopen()
  local session = load_session(dir, "session")
  if not session then fail("the session did not load") end
  local eq = equaliser(session)
  if not eq then fail("the equaliser is missing from the reopened session") end
  local value = ARDOUR.LuaAPI.get_processor_param(eq, band_1000hz)
  if value ~= 4 then fail("the band came back as " .. tostring(value)) end
  session:save_state("", false, false, false, false, false)
  bounce(session, export_dir)
  if preset_label then
    local plugin = eq:to_insert():plugin(0)
    local preset = plugin:preset_by_label(preset_label)
    if not preset or not preset.valid then fail("Ardour does not list the preset " .. preset_label) end
    if not plugin:load_preset(preset) then fail("Ardour did not apply the preset") end
    ARDOUR.LuaAPI.usleep(300000)
    if ARDOUR.LuaAPI.get_processor_param(eq, scale) ~= 1 then fail("the preset did not set Scale") end
    if not ARDOUR.LuaAPI.set_processor_param(eq, scale, 0) then fail("Scale was not moved") end
    for b = 0, 31 do
      local got = ARDOUR.LuaAPI.get_processor_param(eq, b)
      if math.abs(got - preset_band(b)) > 1e-6 then
        fail("band " .. b .. " holds " .. tostring(got) .. " after Scale moved, not " .. preset_band(b))
      end
    end
    bounce(session, preset_dir)
  end
end

if mode == "create" then
  create()
elseif mode == "reopen" then
  reopen()
else
  fail("usage: create|reopen SESSION_DIR PLUGIN_URI EXPORT_DIR [PRESET_LABEL PRESET_EXPORT_DIR]")
end
-- Everything the step checks is done and on disk; Ardour 7.3 has been seen
-- to die while closing a session on its own, which says nothing of the
-- plug-in (its own teardown runs under the sanitizers in the LV2 tests).
print("ok: " .. mode)
io.stdout:flush()
collectgarbage()
collectgarbage()
close_session()
