/* The peer for the network printer's figure: a minimal sender of the
   program's kind. It connects to 127.0.0.1:PORT, sends its standard input
   whole, ends its side, waits for the printer's orderly close and then
   writes "sent" to its standard output, as the program ends a report and
   then writes its question: the bench times both to that line. Exits 1 on
   any failure.
   Usage: socket_sender PORT < JOB */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

static int write_all(int file, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = write(file, bytes, size);
    if (written <= 0) return 0;
    bytes += written;
    size -= (size_t)written;
  }
  return 1;
}

int main(int argc, char** argv) {
  static char job[1 << 16];
  size_t size = 0;
  ssize_t got;
  if (argc != 2) return 1;
  while (size < sizeof job && (got = read(STDIN_FILENO, job + size, sizeof job - size)) > 0) size += (size_t)got;
  struct sockaddr_in printer = {0};
  printer.sin_family = AF_INET;
  printer.sin_port = htons((unsigned short)atoi(argv[1]));
  printer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  if (connection < 0 || connect(connection, (struct sockaddr*)&printer, sizeof printer) != 0) return 1;
  if (!write_all(connection, job, size) || shutdown(connection, SHUT_WR) != 0) return 1;
  char answer[256];
  while ((got = read(connection, answer, sizeof answer)) > 0) {}
  if (got < 0 || close(connection) != 0) return 1;
  return write_all(STDOUT_FILENO, "sent\n", 5) ? 0 : 1;
}
