return fib(34)
