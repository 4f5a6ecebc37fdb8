"""Poster images as real panels link them: JPEG photographs of about 300x450.
A few are made with ffmpeg on the first request and shared out by id, so each
movie still has an address of its own (and the web view decodes a raster
image, as it would a real poster, not a drawing)."""

import functools
import os
import subprocess
import tempfile

VARIANTS = 8


@functools.lru_cache(maxsize=1)
def _variants():
    with tempfile.TemporaryDirectory() as folder:
        pattern = os.path.join(folder, "poster-%d.jpg")
        subprocess.run(
            ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
             "-i", "testsrc2=size=300x450:rate=1", "-frames:v", str(VARIANTS), "-q:v", "4", pattern],
            check=True, timeout=60)
        images = []
        for i in range(VARIANTS):
            with open(pattern % (i + 1), "rb") as f:
                images.append(f.read())
        return images


def poster_jpeg(poster_id):
    return _variants()[poster_id % VARIANTS]
