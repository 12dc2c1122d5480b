ardour {
	["type"]    = "dsp",
	name        = "VMO Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Morvo.PHONICS tests",
	description = [[A test signal that is a function of the transport position only, silent while the transport stands: two tracks that carry it carry the same samples, and a plug-in after it sees nothing but silence until an export rolls.]]
}

function dsp_ioconfig ()
	return { { audio_in = 1, audio_out = 1 } }
end

function dsp_run (ins, outs, n_samples)
	local a = {}
	if Session:transport_rolling () then
		local pos = Session:transport_sample ()
		for s = 1, n_samples do
			local t = pos + s - 1
			-- Two partials and a slow swell, loud enough to drive the clipper hard.
			local swell = 0.25 + 0.75 * (t % 12000) / 12000
			a[s] = swell * (0.6 * math.sin (t * 0.0391) + 0.3 * math.sin (t * 0.2213))
		end
	else
		for s = 1, n_samples do a[s] = 0 end
	end
	outs[1]:set_table (a, n_samples)
end
