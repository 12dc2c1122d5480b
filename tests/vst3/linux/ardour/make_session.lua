-- A new session with two mono tracks, each carrying the test signal: the
-- first through our plug-in, loaded as a VST3, into the master's first
-- channel, the second as it is into the master's second.  The controls are
-- set from VMO_CONTROLS, the session saved and one second exported.
dofile (os.getenv ("VMO_LUA_DIR") .. "/common.lua")
vmo.start_engine ()
assert (create_session (vmo.dir, vmo.name, 48000), "no session")

local tracks = Session:new_audio_track (1, 1, nil, 2, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert (tracks:size () == 2, "no tracks")
local channel = 0
for track in tracks:iter () do
	local signal = ARDOUR.LuaAPI.new_luaproc (Session, "VMO Test Signal")
	assert (not signal:isnil (), "no test signal processor")
	assert (track:add_processor_by_index (signal, 0, nil, true) == 0)
	if channel == 0 then
		local ours = ARDOUR.LuaAPI.new_plugin (Session, vmo.uid, ARDOUR.PluginType.VST3, "")
		assert (not ours:isnil (), "our plug-in is not found as a VST3")
		assert (track:add_processor_by_index (ours, 1, nil, true) == 0)
	end
	track:output ():disconnect_all (nil)
	track:output ():audio (0):connect (Session:master_out ():input ():audio (channel):name ())
	channel = channel + 1
end

local proc, plugin = vmo.our_plugin ()
local n = 0
for value in string.gmatch (os.getenv ("VMO_CONTROLS"), "%S+") do
	assert (ARDOUR.LuaAPI.set_processor_param (proc, n, tonumber (value)), "control not set")
	n = n + 1
end
-- The host hands the values to the plug-in in its next process calls;
-- two seconds of them let the glides towards the new values end in silence.
assert (ARDOUR.LuaAPI.wait_for_process_callback (96, 20000), "the engine does not run")
vmo.print_controls (proc, plugin)
assert (Session:save_state ("", false, false, false, false, false) == 0, "not saved")
vmo.export ("made")
close_session ()
