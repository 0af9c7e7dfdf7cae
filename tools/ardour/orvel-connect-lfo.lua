-- SPDX-License-Identifier: BSL-1.0
-- Ardour action: on every track where "Orvel LFO phase" is directly followed
-- by "Orvel phaser Ext", connect the generator's output 1 (audio) to the
-- phaser's input 1 and its output 2 (phase) to the phaser's input 2, also on
-- tracks with Strict I/O, where Ardour would drop the phase and feed the
-- phaser's input 2 with silence. Install: copy this file into
-- ~/.config/ardour7/scripts/, then Edit > Lua Scripts > Script Manager >
-- Action Scripts: select an unset action, Add/Set, choose "Orvel: connect
-- LFO phase to phaser", Add; run it with Call (or from Edit > Lua Scripts).
ardour {
	["type"] = "EditorAction",
	name = "Orvel: connect LFO phase to phaser",
	author = "Nadrel",
	description = "Connects each Orvel LFO phase to the Orvel phaser Ext below it: audio to input 1, phase to input 2",
}

function factory () return function ()
	local generator_uri = "https://nadrel.example/lv2/orvel-lfo-phase"
	local phaser_uri = "https://nadrel.example/lv2/orvel-phaser-ext"
	local audio = ARDOUR.DataType ("Audio")

	local function is (processor, uri)
		if processor:isnil () or processor:to_insert ():isnil () then return false end
		local plugin = processor:to_insert ():plugin (0)
		return not plugin:isnil () and plugin:unique_id () == uri
	end

	local function mapping (pins)
		local m = ARDOUR.ChanMapping ()
		for pin, channel in pairs (pins) do m:set (audio, pin, channel) end
		return m
	end

	local connected = 0
	for route in Session:get_routes ():iter () do
		local i = 0
		while not route:nth_plugin (i + 1):isnil () do
			local generator, phaser = route:nth_plugin (i), route:nth_plugin (i + 1)
			if is (generator, generator_uri) and is (phaser, phaser_uri) then
				-- The generator's insert gets two channels out, pin n on channel n;
				-- the phaser's takes both and returns one.
				route:customize_plugin_insert (generator, 1, ARDOUR.ChanCount (audio, 2), ARDOUR.ChanCount (audio, 1))
				generator:to_insert ():set_output_map (0, mapping ({ [0] = 0, [1] = 1 }))
				route:customize_plugin_insert (phaser, 1, ARDOUR.ChanCount (audio, 1), ARDOUR.ChanCount (audio, 2))
				phaser:to_insert ():set_input_map (0, mapping ({ [0] = 0, [1] = 1 }))
				connected = connected + 1
			end
			i = i + 1
		end
	end
	print ("Orvel: connected " .. connected .. " LFO phase / phaser pair(s)")
end end
