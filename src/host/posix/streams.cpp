namespace host {

// A POSIX stream takes its bytes as they are.
void SetBinaryStreams() {}

}  // namespace host
