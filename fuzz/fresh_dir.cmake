# Empties the folder DIR (or makes it): a fuzzer whose every input takes seconds
# starts each bounded run from the committed corpus alone.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
