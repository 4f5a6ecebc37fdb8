"""Answers of the fake Xtream panel's player_api.php, built from the real
answer shapes in ../shared/data/xtream (read in place, never copied)."""

import base64
import json
import os

DEFAULT_ACCOUNTS = {"testuser": "testpass"}
PANEL_TIMEZONE = "Asia/Kolkata"
# The sample stream whose panel keeps a catch-up archive (days), as panels send it.
ARCHIVE_STREAM_ID = 1
ARCHIVE_DAYS = "3"


def with_archive(stream):
    if str(stream.get("stream_id")) != str(ARCHIVE_STREAM_ID):
        return stream
    return dict(stream, tv_archive=1, tv_archive_duration=ARCHIVE_DAYS)


class XtreamData:
    def __init__(self, data_dir):
        self.data_dir = data_dir
        self._cache = {}

    def load(self, name):
        if name not in self._cache:
            with open(os.path.join(self.data_dir, name), "rb") as f:
                self._cache[name] = json.load(f)
        return self._cache[name]


def _b64(text):
    return base64.b64encode(text.encode("utf-8")).decode("ascii")


def short_epg(data, limit):
    """The sample short guide, with every programme also sent in German,
    English (upper-case code) and French, as multilingual panels do."""
    base = data.load("short-epg.json")["epg_listings"]
    listings = []
    for item in base:
        listings.append(dict(item))
        start = item["start_timestamp"]
        for lang, title in (("de", "Nachrichten"), ("EN", "News"), ("fr", "Les infos")):
            copy = dict(item)
            copy["lang"] = lang
            copy["title"] = item["title"]  # same title key: one programme
            copy["description"] = _b64(title + " " + start)
            listings.append(copy)
    if limit is not None:
        listings = listings[: limit * 4]
    return {"epg_listings": listings}


def profile(data, username, password, port):
    user = dict(data.load("profile.json"))
    user.update({"username": username, "password": password, "auth": 1})
    server = dict(data.load("server-info.json"))
    # A zone away from UTC without daylight saving: catch-up addresses must carry the panel's time.
    server.update({"url": "127.0.0.1", "port": str(port), "timezone": PANEL_TIMEZONE})
    return {"user_info": user, "server_info": server}


def generated_live_streams(megabytes):
    """A live-stream list of about `megabytes` MB in the panel's shape
    (numbers as strings here and there, as real panels send them)."""
    parts = ["["]
    size = 1
    target = int(megabytes * 1024 * 1024)
    i = 0
    while size < target:
        item = (
            '{"num":%d,"name":"Channel %d \\u00e9\\u00e8 HD","stream_type":"live","stream_id":"%d",'
            '"stream_icon":"http://img.example/%d.png","epg_channel_id":"ch%d.example",'
            '"added":"1735884153","custom_sid":"","tv_archive":0,"direct_source":"",'
            '"tv_archive_duration":"0","category_id":"%d","category_ids":[%d],"thumbnail":""}'
            % (i + 1, i, i, i, i, i % 40, i % 40)
        )
        if i:
            parts.append(",")
            size += 1
        parts.append(item)
        size += len(item)
        i += 1
    parts.append("]")
    return "".join(parts).encode("utf-8")


GENRES = ["Action", "Comedy", "Drama", "Horror", "Sci-Fi", "Thriller", "Romance", "Animation", "Documentary", "Family"]


def generated_movie_categories():
    return [{"category_id": str(100 + i), "category_name": name, "parent_id": 0} for i, name in enumerate(GENRES)]


def generated_movies(count, port):
    """A VOD list of `count` movies spread over the generated genres, each
    with a poster this panel serves (/poster/<id>.jpg)."""
    movies = []
    for i in range(count):
        movies.append({
            "num": i + 1,
            "name": "Movie %05d %s (%d)" % (i, GENRES[i % len(GENRES)], 1970 + i % 55),
            "stream_type": "movie",
            "stream_id": 500000 + i,
            "stream_icon": "http://127.0.0.1:%d/poster/%d.jpg" % (port, 500000 + i),
            "rating": str(round((i * 37 % 100) / 10, 1)),
            "rating_5based": round((i * 37 % 100) / 20, 1),
            "added": str(1700000000 + i * 60),
            "category_id": str(100 + i % len(GENRES)),
            "container_extension": "mp4",
        })
    return movies


SEASONS_SHOW_ID = 7001


def seasons_show(port):
    """A series whose seasons are "1", "2" and "10" (sent in text order), each
    with two episodes; their addresses (/series/...) play the --media movie."""
    show = {
        "num": 1,
        "name": "Three Seasons",
        "series_id": SEASONS_SHOW_ID,
        "cover": "http://127.0.0.1:%d/poster/%d.jpg" % (port, SEASONS_SHOW_ID),
        "plot": "A series made for tests: three seasons, two episodes each.",
        "genre": "Drama, Test",
        "release_date": "2024-05-01",
        "last_modified": "1740600000",
        "rating": "8",
        "rating_5based": 4,
        "category_id": "1",
    }
    episodes = {}
    for season in ("10", "1", "2"):
        episodes[season] = [{
            "id": str(SEASONS_SHOW_ID * 1000 + int(season) * 10 + n),
            "episode_num": n,
            "title": "Season %s Episode %d" % (season, n),
            "container_extension": "mp4",
            "season": int(season),
        } for n in (1, 2)]
    return show, {"seasons": [], "info": show, "episodes": episodes}


def answer(data, query, port, accounts, big_mb=None):
    """(status, content type, body bytes) for one player_api.php request."""
    username = query.get("username", "")
    password = query.get("password", "")
    if accounts.get(username) != password:
        # What panels send for a refused login: HTTP 200 and a JSON body.
        return 200, "application/json", json.dumps({"user_info": {"auth": 0}}).encode()
    action = query.get("action")
    category = query.get("category_id")

    def body(value):
        return 200, "application/json", json.dumps(value).encode("utf-8")

    if action is None:
        return body(profile(data, username, password, port))
    if action == "get_live_streams" and big_mb:
        return 200, "application/json", generated_live_streams(big_mb)
    lists = {
        "get_live_categories": "categories.json",
        "get_vod_categories": "movie-categories.json",
        "get_series_categories": "show-categories.json",
        "get_live_streams": "channels.json",
        "get_vod_streams": "movies.json",
        "get_series": "shows.json",
    }
    if action in lists:
        items = data.load(lists[action])
        if category is not None and action in ("get_live_streams", "get_vod_streams", "get_series"):
            items = [i for i in items if str(i.get("category_id")) == category]
        if action == "get_live_streams":
            items = [with_archive(i) for i in items]
        return body(items)
    if action == "get_series_info":
        sid = query.get("series_id", "")
        if sid == "0":
            return body({"seasons": [], "info": [], "episodes": []})  # unknown series
        show = dict(data.load("show.json"))
        if sid == "map":  # seasons as a map with numbered keys
            show["seasons"] = {str(i): s for i, s in enumerate(show["seasons"])}
        return body(show)
    if action == "get_vod_info":
        if query.get("vod_id", "") == "0":
            return body({"info": []})  # a missing movie
        return body(data.load("movie.json"))
    if action == "get_short_epg":
        limit = query.get("limit")
        return body(short_epg(data, int(limit) if limit and limit.isdigit() else None))
    if action == "get_simple_data_table":
        return body({"epg_listings": data.load("full-epg.json")["epg_listings"]})
    return body([])  # unknown actions: HTTP 200 with an empty list
