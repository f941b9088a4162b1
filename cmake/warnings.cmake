# The project's own code builds with every warning an error, on g++ and on mingw-w64 alike.
function(flintwise_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
