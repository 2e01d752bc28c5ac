// The outcome of a step that can fail: the value it made, or the one-line
// reason it could not, never both.  Every layer that reports a failure to
// its caller (the history, the CSV reader, the race cards, safe files)
// returns one of these; the caller shows `error` as it stands.
//
//     Result<Table> r = read_table(path);
//     if (!r) return fail(r.error);
//     use(*r);
#pragma once
#include <optional>
#include <string>
#include <utility>

// The value of a step that makes nothing but can fail.
struct Done {};

// A failure on its way out of a function returning any Result.
struct Failure {
    std::string error;
};

inline Failure fail(std::string why) { return Failure{std::move(why)}; }

template <class T = Done>
struct Result {
    std::optional<T> value;  // set when the step succeeded
    std::string error;       // the reason when it did not

    Result() : value(T{}) {}
    Result(T v) : value(std::move(v)) {}
    Result(Failure f) : error(std::move(f.error)) {}

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};
