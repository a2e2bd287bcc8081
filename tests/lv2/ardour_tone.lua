-- SPDX-License-Identifier: GPL-3.0-or-later
ardour {
	["type"]    = "dsp",
	name        = "Mavix Test Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Mavix Graviq tests",
	description = "A 1 kHz tone at -18 dB locked to the timeline: the same samples in every export"
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	sample_rate = rate
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local first = Session:transport_sample ()
	local a = {}
	for s = 1, n_samples do
		if rolling then
			a[s] = 0.125 * math.sin (2 * math.pi * 1000 * (first + s - 1) / sample_rate)
		else
			a[s] = 0
		end
	end
	for c = 1, #outs do
		outs[c]:set_table (a, n_samples)
	end
end
