-- The saved session opened again: its controls printed and one second
-- exported as before.
dofile (os.getenv ("VMO_LUA_DIR") .. "/common.lua")
vmo.start_engine ()
assert (load_session (vmo.dir, vmo.name), "the session does not open")
local proc, plugin = vmo.our_plugin ()
vmo.print_controls (proc, plugin)
vmo.export ("reopened")
close_session ()
