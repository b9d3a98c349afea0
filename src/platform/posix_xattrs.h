// Extended attributes (user.*, ACLs, security labels) of a file that a save
// replaces by a rename: the new file must carry them all.
#ifndef FLTSIM_PLATFORM_POSIX_XATTRS_H
#define FLTSIM_PLATFORM_POSIX_XATTRS_H

namespace fltsim::platform {

// Copies every extended attribute of the open file `from` to `to`. False
// when one of them could not be read or set (the caller then keeps the file
// by writing it in place); a file system without extended attributes has
// none to copy.
bool CopyExtendedAttributes(int from, int to);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_XATTRS_H
