/* The exception-handling tables are read only when an exception is thrown.
   Started on a 64 KiB boundary, the kernel's fault-around window, they
   form a segment of their own, whose pages a run that throws nothing never
   maps; after the constant data they would be mapped with it. The file
   itself gains no padding: only the addresses jump. */
SECTIONS
{
  . = ALIGN(0x10000);
}
INSERT BEFORE .eh_frame_hdr;
