// Every error number the program uses, named once.
//
// The host's numbers are its own for a failed file or console call, in Windows terms,
// which every host reports (src/host/posix maps errno values onto them): below 100 but
// for the disk-full number, 112, which no run-time code takes.  The run-time's codes,
// from 100 on, are for a failure of the program itself.  The run-time error stop
// (rt/runerror.h) ends the program with one of them as the exit status.
#pragma once

namespace host {

// The host's error numbers.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;     // also a file that another program holds open
inline constexpr int kNotEnoughMemory = 8;  // a program could not be started for lack of memory
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kDiskFull = 112;

// The run-time's codes.
inline constexpr int kInputEnded = 100;      // console input ended while a read waited
inline constexpr int kDiskWriteError = 101;  // the console took no more output
inline constexpr int kBadNumber = 106;       // a read found no number
inline constexpr int kDivisionByZero = 200;
inline constexpr int kRangeError = 201;
inline constexpr int kHeapOverflow = 203;
inline constexpr int kInvalidRealOp = 207;  // 0/0, infinity, NaN, or a real too large to round
inline constexpr int kOverflow = 215;       // integer overflow

// The exit status of the command interpreter for a command it cannot find.
inline constexpr int kCommandNotFound = 9009;

}  // namespace host
