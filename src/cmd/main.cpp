// quorvel-cmd: the stand-in for the Windows command interpreter on POSIX hosts.
int main() { return 0; }
