import { describe, expect, it } from "vitest";
import { detailsRuntime, detailsYear, mergeDetails, ratingBadge } from "./details-rules";

const movie = { id: 5, stream_id: 5, name: "Film", stream_icon: "http://img/icon.jpg" };
const vodInfo = {
  info: {
    plot: "",
    description: "Source description",
    genre: "Drama",
    director: "Source Director",
    cast: "A, B",
    releasedate: "2023-05-15",
    duration: "02:00:00",
    rating: 7.8,
    movie_image: "http://img/source.jpg",
  },
};
const omdb = {
  Plot: "OMDb plot",
  Genre: "N/A",
  Director: "OMDb Director",
  Actors: "N/A",
  Released: "15 May 2023",
  Runtime: "120 min",
  imdbRating: "8.1",
  Poster: "N/A",
  Year: "2023",
};

describe("movie details", () => {
  it("takes OMDb's value first and the panel's after it, skipping what OMDb does not know", () => {
    expect(mergeDetails(movie, vodInfo, omdb).info).toEqual({
      plot: "OMDb plot",
      genre: "Drama",
      director: "OMDb Director",
      actors: "A, B",
      releasedate: "15 May 2023",
      duration: "120 min",
      rating: "8.1",
      poster: "http://img/source.jpg",
    });
    const plain = mergeDetails(movie, vodInfo, null);
    expect(plain.info).toMatchObject({ plot: "Source description", rating: "7.8", duration: "02:00:00" });
    expect([detailsYear(plain), detailsRuntime(plain)]).toEqual(["2023", "02:00:00"]);
    expect(mergeDetails(movie, null, null).info.poster).toBe("http://img/icon.jpg");
  });

  it.each([
    [{ imdbRating: "8.1" }, 9, "8.1/10 IMDb"],
    [{ imdbRating: "N/A" }, 7.25, "7.3/10"],
    [null, "4.5", "4.5/5"],
    [null, 5, "5.0/5"],
    [null, 0, null],
    [null, "n/a", null],
  ])("rating badge of %j and the movie's %j", (o, rating, expected) => {
    expect(ratingBadge(o, rating)).toBe(expected);
  });
});
