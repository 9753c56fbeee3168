// Stand-in host: conversion.
