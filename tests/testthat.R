library(testthat)
library(tolp)

test_check("tolp")
