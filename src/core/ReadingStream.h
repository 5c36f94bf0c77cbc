// The stream a game file is read from while it is read, so that a report raised deep in the
// objects the file makes, such as an identity given twice, names the file's line.
#pragma once

class CTokenStream;

// Null while no game file is read.
const CTokenStream* GetReadingStream();
// Answers the stream set before.
const CTokenStream* SetReadingStream(const CTokenStream* stream);
