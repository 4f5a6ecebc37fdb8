-- Records where playback of each item stands, so the application can offer
-- to continue watching at that point.
--
-- The position file is a JSON array of records, one per item (latest last):
--   { path, title, timestamp (ISO-8601 UTC), position, duration,
--     positionFormatted ("HH:MM:SS") }
-- It is rewritten when playback starts or jumps, on pause, every few seconds
-- while playing, and when the item is unloaded or mpv quits.
--
-- The application passes the file's path in KESTRO_MPV_POSITION_FILE; without
-- it the platform's usual application-data folder is used.

local mp = require "mp"
local msg = require "mp.msg"
local options = require "mp.options"
local utils = require "mp.utils"

local o = {
    file = "",          -- position file; empty: see above
    interval = 5,       -- seconds between writes while playing
    max_records = 100,  -- older items are dropped
}
options.read_options(o, "zozedivure-timestamp")

local FOLDER = "der.irizareduv.ari"
local FILE = "mpv-position.json"

local function default_position_file()
    local given = os.getenv("KESTRO_MPV_POSITION_FILE")
    if given and given ~= "" then return given end
    local home = os.getenv("HOME") or os.getenv("USERPROFILE")
    if home and utils.file_info(home .. "/Library/Application Support") then
        return home .. "/Library/Application Support/" .. FOLDER .. "/" .. FILE
    end
    local data = os.getenv("XDG_DATA_HOME")
    if not data or data:sub(1, 1) ~= "/" then
        if not home then return nil end
        data = home .. "/.local/share"
    end
    return data .. "/" .. FOLDER .. "/" .. FILE
end

local position_file = o.file ~= "" and o.file or default_position_file()

-- The item being played and the last values seen; properties are gone by
-- the time the item is unloaded, so they are kept here.
local current = nil

local function format_time(seconds)
    local s = math.floor(seconds + 0.5)
    return string.format("%02d:%02d:%02d", math.floor(s / 3600), math.floor(s / 60) % 60, s % 60)
end

local function read_records()
    local f = io.open(position_file, "r")
    if not f then return {} end
    local text = f:read("*a")
    f:close()
    local records = utils.parse_json(text or "")
    if type(records) ~= "table" then return {} end
    return records
end

local function ensure_folder()
    local folder = utils.split_path(position_file)
    mp.command_native({ name = "subprocess", args = { "mkdir", "-p", folder }, playback_only = false })
end

local function write_records(records)
    local text = #records == 0 and "[]" or utils.format_json(records)
    if not text then return end
    local temporary = position_file .. ".tmp"
    local f = io.open(temporary, "w")
    if not f then
        ensure_folder()
        f = io.open(temporary, "w")
    end
    if not f then
        msg.warn("cannot write " .. temporary)
        return
    end
    f:write(text)
    f:close()
    local moved, err = os.rename(temporary, position_file)
    if not moved then msg.warn("cannot replace " .. position_file .. ": " .. tostring(err)) end
end

local function save()
    if not position_file or not current or not current.position then return end
    local records = {}
    for _, record in ipairs(read_records()) do
        if type(record) == "table" and record.path ~= current.path then
            table.insert(records, record)
        end
    end
    table.insert(records, {
        path = current.path,
        title = current.title,
        timestamp = os.date("!%Y-%m-%dT%H:%M:%SZ"),
        position = current.position,
        duration = current.duration or 0,
        positionFormatted = format_time(current.position),
    })
    while #records > o.max_records do table.remove(records, 1) end
    write_records(records)
end

mp.register_event("file-loaded", function()
    current = {
        path = mp.get_property("path"),
        title = mp.get_property("media-title"),
        position = mp.get_property_number("time-pos"),
        duration = mp.get_property_number("duration"),
    }
end)

mp.observe_property("time-pos", "number", function(_, value)
    if current and value then current.position = value end
end)

mp.observe_property("duration", "number", function(_, value)
    if current and value then current.duration = value end
end)

mp.observe_property("pause", "bool", function(_, paused)
    if paused then save() end
end)

mp.register_event("playback-restart", function()
    if current then current.position = mp.get_property_number("time-pos") or current.position end
    save()
end)

mp.add_periodic_timer(o.interval, function()
    if not mp.get_property_bool("pause", false) then save() end
end)

mp.add_hook("on_unload", 50, function()
    save()
    current = nil
end)

mp.register_event("shutdown", save)
