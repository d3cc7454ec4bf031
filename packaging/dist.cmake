# Makes the release tarball (the `dist` target): every file git tracks, as
# it is in the work tree, under NAME/, in name order, owned by root, every
# file's time EPOCH and its mode 0644 (0755 where it is executable), packed
# by GNU tar and gzip without a time or name of their own, so that every
# checkout of the same files gives the same bytes. Run with cmake -P, given
# SOURCE, NAME, EPOCH, OUTPUT, GIT, TAR and GZIP.
execute_process(COMMAND ${GIT} -C ${SOURCE} -c core.quotePath=false ls-files
                OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" files "${files}")
list(SORT files)
string(REPLACE ";" "\n" files "${files}")
set(file_list ${OUTPUT}.files)
file(WRITE ${file_list} "${files}\n")
# The options that bear on the files come before the list of them.
execute_process(COMMAND ${TAR} --create --format=gnu --file=- --directory=${SOURCE}
                        --transform=s,^,${NAME}/, --owner=0 --group=0 --numeric-owner
                        --mtime=@${EPOCH} --mode=u=rwX,go=rX --no-recursion
                        --verbatim-files-from --files-from=${file_list}
                COMMAND ${GZIP} -9n
                OUTPUT_FILE ${OUTPUT}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${file_list})
