#pragma once
// The one earthquake of a run, as read from "event.list" or "eqinfo".

namespace epistamp {

struct event_record {
  float latitude = 0.0f;   // degrees, north positive
  float longitude = 0.0f;  // degrees, east positive
  float depth = 0.0f;      // in the unit of the list
  int year = 0;
  int jday = 0;  // day of year, 1 for 1 January
  int hour = 0;
  int minute = 0;
  float seconds = 0.0f;
  // Magnitudes: 0.0 when the list gives none.
  float mb = 0.0f;
  float ms = 0.0f;
  float ml = 0.0f;
  float mw = 0.0f;
  int month = 0;
  int day = 0;  // day of month
  // Further numbers of "event.list" that only go to the log.
  float value3 = 0.0f;
  float value12 = 0.0f;
  float value13 = 0.0f;

  bool operator==(const event_record&) const = default;
};

}  // namespace epistamp
