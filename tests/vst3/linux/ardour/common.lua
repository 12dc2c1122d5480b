-- What both session scripts share: the plug-in as Ardour knows it, the
-- export into a 32-bit float WAV file, and the controls printed as
-- "control <index> <value>" for the test to read.
vmo = {}

vmo.dir = os.getenv ("VMO_SESSION_DIR")
vmo.name = "vmo"
vmo.uid = os.getenv ("VMO_PLUGIN_UID")

function vmo.start_engine ()
	AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (AudioEngine:current_backend_name () == "Dummy", "no dummy backend")
end

-- Our plug-in: the first VST3 insert of the first track.
function vmo.our_plugin ()
	local track = Session:get_tracks ():table ()[1]
	assert (track, "no track")
	local proc = track:nth_plugin (1)
	assert (not proc:isnil (), "no plug-in on the first track")
	local plugin = proc:to_insert ():plugin (0)
	assert (plugin:get_info ().type == ARDOUR.PluginType.VST3, "the plug-in is not a VST3")
	return proc, plugin
end

-- get_processor_param takes a third argument that it writes through: a
-- placeholder must be passed for it.
function vmo.print_controls (proc, plugin)
	for n = 0, plugin:parameter_count () - 1 do
		print (string.format ("control %d %.9g %s", n, ARDOUR.LuaAPI.get_processor_param (proc, n, true), plugin:parameter_label (n)))
	end
end

-- One second from the session's start, master bus into a float WAV file.
function vmo.export (file_name)
	local e = Session:simple_export ()
	assert (e:set_preset ("3f1b7c52-9a4e-4d0b-8c1e-5b2a6d7e9f01"), "no float WAV export preset")
	e:set_folder (vmo.dir .. "/renders")
	e:set_name (file_name)
	e:set_range (0, Session:nominal_sample_rate ())
	assert (e:run_export (), "the export failed")
	print ("exported " .. file_name)
end
